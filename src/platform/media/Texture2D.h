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

// Pixel formats with the engines' numbers. Bytes are laid out as the names read: ARGB32 holds
// alpha, red, green, blue; RGB565 and the 4444 formats pack a pixel into 16 bits; the float
// formats keep values outside 0 to 1.
enum class TextureFormat {
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    RGB565 = 7,
    R16 = 9,
    RGBA4444 = 13,
    BGRA32 = 14,
    RFloat = 18,
    RGBAFloat = 20,
    RG16 = 62,
    R8 = 63,
};
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

class Texture2D : public Object {
public:
    static constexpr int kMaxSize = 16384;

    // Use Create; the constructor is public only for make_shared.
    Texture2D(int width, int height, TextureFormat format, bool mipChain);

    // Pixels start cleared (all channels 0). Each side is kept within 1 to kMaxSize (the largest
    // texture the engines make); a larger request logs an error and is cut down.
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

    // Coordinates outside the texture follow `wrapMode` (repeat, clamp, mirror). Channels a
    // format lacks read as 1 for alpha and 0 for colour (Alpha8 reads white with its alpha).
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);
    // The pixel at normalised coordinates, filtered bilinearly whatever `filterMode` says.
    Color GetPixelBilinear(float u, float v) const;
    // All pixels, rows bottom-up, or a block of them. A block that leaves the texture or an
    // array of the wrong length is refused with an error line and changes nothing.
    std::vector<Color> GetPixels() const;
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    void SetPixels(const std::vector<Color>& colors);
    void SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors);
    // Gives the texture a new size and format with cleared pixels.
    void Reinitialize(int width, int height, TextureFormat format, bool mipChain);
    // Mipmap levels a real upload would make: 1 without a chain, else down to one pixel.
    int mipmapCount() const;
    // Bytes in the texture's format, rows bottom-up.
    const std::vector<uint8_t>& GetRawTextureData() const { return pixels_; }
    // The upload step of a real engine; here it only counts, so tests can see that it happened.
    // With `makeNoLongerReadable` the pixels are given up: reading or writing them afterwards
    // is refused with an error line, as on a texture that lives on the graphics card only.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    int applyCount() const { return applyCount_; }
    bool isReadable() const { return readable_; }

    static int BytesPerPixel(TextureFormat format);

private:
    int bytesPerPixel() const { return BytesPerPixel(format_); }
    bool CheckReadable(const char* what) const;
    bool CheckBlock(int x, int y, int w, int h, const char* what) const;
    Color ReadAt(size_t index) const;
    void WriteAt(size_t index, Color c);

    int width_;
    int height_;
    TextureFormat format_;
    bool mipChain_;
    int applyCount_ = 0;
    bool readable_ = true;
    std::vector<uint8_t> pixels_;
};

}  // namespace Engine
