// A picture of the screen: RGBA8 pixels, rows top-down (row 0 is the top of the screen),
// `stride` bytes from one row to the next, and colour PREMULTIPLIED by alpha (a pixel of
// half-transparent white is 128,128,128,128). Premultiplied is what the compositor blends in;
// At() and ToStraightRgba() give straight colour for probes and files.
//
// In memory a pixel is the bytes R, G, B, A in that order, whatever the machine's byte order
// (pixman's a8b8g8r8 on little-endian machines).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace Engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

struct Frame {
    int width = 0;
    int height = 0;
    int stride = 0;               // bytes per row, a multiple of 4
    std::vector<uint8_t> pixels;  // premultiplied RGBA8, stride * height bytes

    Frame() = default;
    // Transparent black.
    Frame(int w, int h);

    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * stride; }
    const uint8_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * stride; }

    // Straight (not premultiplied) colour at a pixel, x from the left and y from the TOP;
    // outside the frame, transparent black.
    Rgba8 At(int x, int y) const;
    Rgba8 PremultipliedAt(int x, int y) const;
    // Every pixel set to one colour (straight colour in, premultiplied stored).
    void Fill(Color c);
    // Straight RGBA8, width * 4 bytes a row without padding: what a PNG file holds.
    std::vector<uint8_t> ToStraightRgba() const;
};

// A colour as premultiplied RGBA8, components clamped to 0..1.
Rgba8 Premultiply(Color c);

}  // namespace Engine
