// Textures: pixel grids that widgets show and sprites cut out. A texture is made empty at a
// given size or decoded from picture bytes; nothing is ever drawn, but the pixels are real, so
// code that builds a texture by hand (a gradient, a lookup table) can be read back and tested.
//
// Decoding accepts PNG and JPEG only. Every other input, a truncated file, or a picture larger
// than the dimension limit leaves the texture as it was and answers false: the image loaders
// branch on that answer, so it must never be true for bytes that are not a picture.
//
// Rows are stored bottom-up like the engines the content was made for: GetPixel(0, 0) is the
// lower-left pixel of a decoded picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Engine {

enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

class Texture2D : public Object {
public:
    // Use Create; the constructor is public only for make_shared.
    Texture2D(int width, int height, TextureFormat format, bool mipChain);

    // Pixels start cleared (all channels 0). Sizes below 1 are raised to 1.
    static std::shared_ptr<Texture2D> Create(int width = 2, int height = 2,
                                             TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = true);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    Vector2 texelSize() const { return {1.f / width_, 1.f / height_}; }

    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    // Replaces size and pixels with the decoded picture (format becomes RGBA32). False, with the
    // texture untouched, for anything that is not a whole PNG or JPEG within the size limit.
    bool LoadImage(const uint8_t* data, size_t size);
    bool LoadImage(const std::vector<uint8_t>& bytes) { return LoadImage(bytes.data(), bytes.size()); }
    bool LoadImage(std::string_view bytes) {
        return LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

    // The decode limit on either side, in pixels (a setting; 8192 unless changed). Pictures
    // beyond it are refused before any pixel memory is taken.
    static int maxDecodeDimension();
    static void SetMaxDecodeDimension(int pixels);

    // Coordinates outside the texture follow `wrapMode` (repeat, clamp, mirror).
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);
    // Bytes in the texture's format, rows bottom-up.
    const std::vector<uint8_t>& GetRawTextureData() const { return pixels_; }
    // The upload step of a real engine; here it only counts, so tests can see that it happened.
    void Apply(bool updateMipmaps = true);
    int applyCount() const { return applyCount_; }

private:
    int bytesPerPixel() const { return static_cast<int>(format_); }

    int width_;
    int height_;
    TextureFormat format_;
    bool mipChain_;
    int applyCount_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace Engine
