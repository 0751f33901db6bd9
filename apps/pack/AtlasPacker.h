// Packs a folder's pictures into one page for a sprite atlas: the page's pixels, where each
// picture landed, and the page as PNG bytes.
//
// Shelf packing, tallest pictures first: each shelf is as tall as its first picture and is
// filled left to right. The page is the smallest power-of-two square or 2:1 rectangle (wider
// than tall) that holds everything, tried in order of area up to `maxSize` on a side. Pictures
// keep `padding` transparent pixels between each other, so filtering never bleeds a neighbour
// into a sprite's edge. The result depends only on the pictures and the settings, never on the
// order of the files on disk: ties are broken by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "util/Result.h"

namespace Tovela::Pack {

struct AtlasPicture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows bottom-up
};

struct PackedAtlas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;      // the page, rows bottom-up
    std::vector<Engine::Rect> rects;  // per picture, in the order given; origin at the bottom left
};

class AtlasPacker {
public:
    static constexpr int kDefaultPadding = 2;
    static constexpr int kDefaultMaxSize = 2048;

    // Fails when the pictures do not fit on a page of `maxSize` on each side.
    static Result<PackedAtlas> Pack(const std::vector<AtlasPicture>& pictures, int padding, int maxSize);
    // An 8-bit RGBA PNG of the pixels (rows bottom-up, written top row first as PNG wants).
    static Result<std::vector<uint8_t>> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);
};

}  // namespace Tovela::Pack
