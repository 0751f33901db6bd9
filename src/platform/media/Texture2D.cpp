/*
 * Keeps a texture's pixels as packed bytes in its own format and converts them to and from float
 * colours on access. The public pixel calls first check that the pixels are still held, then wrap
 * the coordinates or check the block, and only then reach ReadAt and WriteAt, which check nothing
 * themselves. Apply can give the pixels up for good as far as those calls go; LoadImage and
 * Reinitialize bring in a new buffer and make the texture readable again.
 */
#include "platform/media/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/engine/Log.h"
#include "platform/media/PictureDecoder.h"

namespace Engine {

namespace {

// Shared by all textures and atomic, so one thread can change the limit while another decodes.
std::atomic<int> gMaxDecodeDimension{8192};

// Coordinates outside the texture follow its wrap mode, as a sampler would read them.
int Wrap(int v, int size, TextureWrapMode mode) {
    if (v >= 0 && v < size) return v;
    switch (mode) {
        case TextureWrapMode::Clamp: return std::clamp(v, 0, size - 1);
        // The remainder of a negative number is negative in C++, hence the second step: for size
        // 4, -1 gives -1, then 3, the last pixel.
        case TextureWrapMode::Repeat: return ((v % size) + size) % size;
        case TextureWrapMode::Mirror: {
            // One period is the row forwards and then backwards, so the edge pixel appears twice.
            // For size 4, 4 maps to 3 and -1 becomes 7, which maps to 0.
            int period = 2 * size;
            int m = ((v % period) + period) % period;
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::MirrorOnce: {
            // Reflects once about zero and then holds the last pixel: for size 4, -2 gives 1 and
            // -6 gives 5, cut to 3.
            int m = v < 0 ? -v - 1 : v;
            return std::min(m, size - 1);
        }
    }
    return std::clamp(v, 0, size - 1);
}

// Rounds to the nearest step instead of cutting off: 0.5 is 127.5 steps and is stored as 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

uint16_t ToShort(float v) {
    return static_cast<uint16_t>(std::lround(std::clamp(v, 0.f, 1.f) * 65535.f));
}

// A channel of `bits` bits from 0..1, and back.
unsigned Pack(float v, int bits) {
    // The largest code stands for 1, so 5 bits have 31 steps and 0.5 is stored as 16. Unpack
    // divides by the same number, which brings 1 back exactly but 0.5 as 16/31.
    const float top = static_cast<float>((1u << bits) - 1);
    return static_cast<unsigned>(std::lround(std::clamp(v, 0.f, 1.f) * top));
}
float Unpack(unsigned v, int bits) { return static_cast<float>(v) / static_cast<float>((1u << bits) - 1); }

// Only a side that is too large is logged; zero and negative sides become 1 silently. No texture
// therefore has an empty side, which Wrap and texelSize need for their divisions.
int ClampSide(int v, const char* which) {
    if (v > Texture2D::kMaxSize) {
        Log::Error(std::string("Texture2D: a ") + which + " of " + std::to_string(v) + " is above the largest of " +
                   std::to_string(Texture2D::kMaxSize));
        return Texture2D::kMaxSize;
    }
    return std::max(v, 1);
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : width_(ClampSide(width, "width")), height_(ClampSide(height, "height")), format_(format), mipChain_(mipChain) {
    // Widened before multiplying, because the largest float texture takes 16384 x 16384 x 16 =
    // 2^32 bytes, more than an int holds.
    pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
}

int Texture2D::BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
        case TextureFormat::R8: return 1;
        case TextureFormat::ARGB4444:
        case TextureFormat::RGBA4444:
        case TextureFormat::RGB565:
        case TextureFormat::R16:
        case TextureFormat::RG16: return 2;
        case TextureFormat::RGB24: return 3;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::BGRA32:
        case TextureFormat::RFloat: return 4;
        case TextureFormat::RGBAFloat: return 16;
    }
    return 4;
}

void Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    width_ = ClampSide(width, "width");
    height_ = ClampSide(height, "height");
    format_ = format;
    mipChain_ = mipChain;
    // A texture that gave up its pixels can be used again from here. applyCount_ carries on from
    // its old value.
    readable_ = true;
    pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
}

int Texture2D::mipmapCount() const {
    if (!mipChain_) return 1;
    int levels = 1;
    // Follows the longer side, halving and rounding down: 256 x 64 gives 9 levels, and a side of 5
    // goes 5, 2, 1 for 3 levels.
    for (int side = std::max(width_, height_); side > 1; side /= 2) ++levels;
    return levels;
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
    return std::make_shared<Texture2D>(width, height, format, mipChain);
}

int Texture2D::maxDecodeDimension() { return gMaxDecodeDimension.load(); }

void Texture2D::SetMaxDecodeDimension(int pixels) { gMaxDecodeDimension.store(std::max(pixels, 1)); }

bool Texture2D::LoadImage(const uint8_t* data, size_t size) {
    // Decoded into a separate picture first, so a failure returns before any member has changed.
    std::optional<DecodedPicture> picture = PictureDecoder::Decode(data, size, maxDecodeDimension());
    if (!picture) return false;
    const int dw = picture->width, dh = picture->height;
    std::vector<uint8_t> pixels = std::move(picture->pixels);

    width_ = dw;
    height_ = dh;
    format_ = TextureFormat::RGBA32;
    // The buffer is taken over unconverted, so the decoder has to deliver four bytes per pixel in
    // RGBA order, rows bottom-up.
    pixels_ = std::move(pixels);
    readable_ = true;
    return true;
}

// The index counts pixels, not bytes. Callers must have passed CheckReadable and kept the index in
// range, because the buffer may be empty.
Color Texture2D::ReadAt(size_t index) const {
    const uint8_t* p = pixels_.data() + index * bytesPerPixel();
    auto f = [](uint8_t b) { return b / 255.f; };
    // Low byte first, matching put16 in WriteAt: bytes 0x34, 0x12 read as 0x1234.
    auto u16 = [p] { return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8); };
    switch (format_) {
        case TextureFormat::Alpha8: return {1, 1, 1, f(p[0])};
        case TextureFormat::R8: return {f(p[0]), 0, 0, 1};
        case TextureFormat::R16: return {u16() / 65535.f, 0, 0, 1};
        case TextureFormat::RG16: return {f(p[0]), f(p[1]), 0, 1};
        case TextureFormat::RGB24: return {f(p[0]), f(p[1]), f(p[2]), 1};
        case TextureFormat::RGBA32: return {f(p[0]), f(p[1]), f(p[2]), f(p[3])};
        case TextureFormat::ARGB32: return {f(p[1]), f(p[2]), f(p[3]), f(p[0])};
        case TextureFormat::BGRA32: return {f(p[2]), f(p[1]), f(p[0]), f(p[3])};
        case TextureFormat::RGB565: {
            unsigned v = u16();
            return {Unpack(v >> 11, 5), Unpack((v >> 5) & 63, 6), Unpack(v & 31, 5), 1};
        }
        case TextureFormat::ARGB4444: {
            unsigned v = u16();
            return {Unpack((v >> 8) & 15, 4), Unpack((v >> 4) & 15, 4), Unpack(v & 15, 4), Unpack(v >> 12, 4)};
        }
        case TextureFormat::RGBA4444: {
            unsigned v = u16();
            return {Unpack(v >> 12, 4), Unpack((v >> 8) & 15, 4), Unpack((v >> 4) & 15, 4), Unpack(v & 15, 4)};
        }
        case TextureFormat::RFloat: {
            float r;
            // Copied because the byte buffer must not be read through a float pointer.
            std::memcpy(&r, p, 4);
            return {r, 0, 0, 1};
        }
        case TextureFormat::RGBAFloat: {
            float c[4];
            std::memcpy(c, p, 16);
            return {c[0], c[1], c[2], c[3]};
        }
    }
    return {};
}

// The inverse of ReadAt; the two switches must change together. Channels the format lacks are
// dropped, and only the float formats store values without clamping.
void Texture2D::WriteAt(size_t index, Color c) {
    uint8_t* p = pixels_.data() + index * bytesPerPixel();
    auto put16 = [p](unsigned v) {
        p[0] = static_cast<uint8_t>(v & 0xFF);
        p[1] = static_cast<uint8_t>(v >> 8);
    };
    switch (format_) {
        case TextureFormat::Alpha8: p[0] = ToByte(c.a); break;
        case TextureFormat::R8: p[0] = ToByte(c.r); break;
        case TextureFormat::R16: put16(ToShort(c.r)); break;
        case TextureFormat::RG16: p[0] = ToByte(c.r); p[1] = ToByte(c.g); break;
        case TextureFormat::RGB24: p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); break;
        case TextureFormat::RGBA32:
            p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); p[3] = ToByte(c.a);
            break;
        case TextureFormat::ARGB32:
            p[0] = ToByte(c.a); p[1] = ToByte(c.r); p[2] = ToByte(c.g); p[3] = ToByte(c.b);
            break;
        case TextureFormat::BGRA32:
            p[0] = ToByte(c.b); p[1] = ToByte(c.g); p[2] = ToByte(c.r); p[3] = ToByte(c.a);
            break;
        case TextureFormat::RGB565: put16((Pack(c.r, 5) << 11) | (Pack(c.g, 6) << 5) | Pack(c.b, 5)); break;
        case TextureFormat::ARGB4444:
            put16((Pack(c.a, 4) << 12) | (Pack(c.r, 4) << 8) | (Pack(c.g, 4) << 4) | Pack(c.b, 4));
            break;
        case TextureFormat::RGBA4444:
            put16((Pack(c.r, 4) << 12) | (Pack(c.g, 4) << 8) | (Pack(c.b, 4) << 4) | Pack(c.a, 4));
            break;
        case TextureFormat::RFloat: std::memcpy(p, &c.r, 4); break;
        case TextureFormat::RGBAFloat: {
            const float v[4] = {c.r, c.g, c.b, c.a};
            std::memcpy(p, v, 16);
            break;
        }
    }
}

bool Texture2D::CheckReadable(const char* what) const {
    if (readable_) return true;
    Log::Error(std::string("Texture2D ") + name() + ": " + what + " on a texture that is no longer readable");
    return false;
}

bool Texture2D::CheckBlock(int x, int y, int w, int h, const char* what) const {
    if (!CheckReadable(what)) return false;
    // Subtracting from the size avoids the overflow x + w could have. In a width of 8, x 6 with w
    // 2 passes (6 <= 6) and w 3 fails (6 <= 5). Empty blocks pass.
    if (x >= 0 && y >= 0 && w >= 0 && h >= 0 && x <= width_ - w && y <= height_ - h) return true;
    Log::Error(std::string("Texture2D ") + name() + ": " + what + " of a block outside the texture");
    return false;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (!CheckReadable("GetPixel")) return {};
    x = Wrap(x, width_, wrapMode);
    y = Wrap(y, height_, wrapMode);
    return ReadAt(static_cast<size_t>(y) * width_ + x);
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (!CheckReadable("SetPixel")) return;
    x = Wrap(x, width_, wrapMode);
    y = Wrap(y, height_, wrapMode);
    WriteAt(static_cast<size_t>(y) * width_ + x, c);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (!CheckReadable("GetPixelBilinear")) return {};
    // Texel centres sit at half-texel offsets, as a sampler sees them.
    const float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    // Converting a NaN or an out-of-range float to int is undefined, so such coordinates fall back
    // to the first pixel.
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e9f || std::fabs(fy) > 1e9f) return GetPixel(0, 0);
    // Floor, not a plain cast, keeps the weights within 0 to 1 below zero. With width 2 and u 0,
    // fx is -0.5, so columns -1 and 0 mix half and half, and under Repeat column -1 is column 1.
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    Color bottom = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    Color top = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::Lerp(bottom, top, ty);
}

std::vector<Color> Texture2D::GetPixels() const { return GetPixels(0, 0, width_, height_); }

std::vector<Color> Texture2D::GetPixels(int x, int y, int w, int h) const {
    std::vector<Color> out;
    // A refused block comes back as an empty vector, the same as a block of no pixels.
    if (!CheckBlock(x, y, w, h, "GetPixels")) return out;
    out.reserve(static_cast<size_t>(w) * h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) out.push_back(ReadAt(static_cast<size_t>(y + row) * width_ + x + col));
    return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) { SetPixels(0, 0, width_, height_, colors); }

void Texture2D::SetPixels(int x, int y, int w, int h, const std::vector<Color>& colors) {
    if (!CheckBlock(x, y, w, h, "SetPixels")) return;
    // Checked before the first write, so a refused array leaves no half-written block.
    if (colors.size() != static_cast<size_t>(w) * h) {
        Log::Error("Texture2D " + name() + ": SetPixels was given " + std::to_string(colors.size()) +
                   " colours for a block of " + std::to_string(static_cast<size_t>(w) * h) + " pixels");
        return;
    }
    size_t i = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) WriteAt(static_cast<size_t>(y + row) * width_ + x + col, colors[i++]);
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
    if (!CheckReadable("Apply")) return;
    // The compositor compares this count to decide whether its copy is current. SetPixel and
    // SetPixels keep the buffer's address and size, so their changes show there only after Apply.
    ++applyCount_;
    if (makeNoLongerReadable) {
        readable_ = false;
        pixels_.clear();
        // Clearing alone would keep the memory reserved.
        pixels_.shrink_to_fit();
    }
}

}  // namespace Engine
