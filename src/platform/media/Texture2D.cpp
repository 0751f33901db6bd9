#include "platform/media/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include <stb_image.h>

#include "platform/engine/Log.h"

namespace Engine {

namespace {

std::atomic<int> gMaxDecodeDimension{8192};

bool LooksLikePng(const uint8_t* d, size_t n) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

bool LooksLikeJpeg(const uint8_t* d, size_t n) {
    return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

// Coordinates outside the texture follow its wrap mode, as a sampler would read them.
int Wrap(int v, int size, TextureWrapMode mode) {
    if (v >= 0 && v < size) return v;
    switch (mode) {
        case TextureWrapMode::Clamp: return std::clamp(v, 0, size - 1);
        case TextureWrapMode::Repeat: return ((v % size) + size) % size;
        case TextureWrapMode::Mirror: {
            int period = 2 * size;
            int m = ((v % period) + period) % period;
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::MirrorOnce: {
            int m = v < 0 ? -v - 1 : v;
            return std::min(m, size - 1);
        }
    }
    return std::clamp(v, 0, size - 1);
}

// The packaged stb_image grows its buffer to a chunk's declared length before reading the
// chunk, so a PNG of a few hundred bytes claiming a 2 GB chunk costs 2 GB. Every chunk must fit
// in the bytes at hand, up to the end chunk (which the decoder needs anyway).
bool PngChunksFit(const uint8_t* d, size_t n) {
    size_t i = 8;  // past the signature
    while (i + 12 <= n) {
        const uint32_t len = (uint32_t{d[i]} << 24) | (uint32_t{d[i + 1]} << 16) | (uint32_t{d[i + 2]} << 8) | d[i + 3];
        if (len > n - i - 12) return false;
        if (std::memcmp(d + i + 4, "IEND", 4) == 0) return true;
        i += 12 + static_cast<size_t>(len);
    }
    return false;
}

// The packaged stb_image (2.27) trusts a JPEG's Huffman tables: a scan that names a table the
// file never defined, or a table with more than 256 codes, makes it read and write outside its
// arrays. The marker walk below rejects such files before the decoder sees them. It follows
// the decoder's own reading of the marker stream (fill bytes, the end of a scan at the first
// marker that is not a restart), so what it checks is what the decoder would use.
bool JpegTablesAreSound(const uint8_t* d, size_t n) {
    bool dc[4] = {}, ac[4] = {};
    bool frame = false, progressive = false;
    size_t i = 2;  // past the start-of-image marker
    while (i < n) {
        if (d[i] != 0xFF) {
            ++i;
            continue;
        }
        while (i < n && d[i] == 0xFF) ++i;
        if (i >= n) return false;
        const uint8_t m = d[i++];
        if (m == 0xD9) return true;
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // no payload
        if (i + 2 > n) return false;
        const size_t len = (static_cast<size_t>(d[i]) << 8) | d[i + 1];
        if (len < 2 || i + len > n) return false;
        const uint8_t* seg = d + i + 2;
        const size_t segLen = len - 2;
        i += len;
        if (m == 0xC4) {
            size_t p = 0;
            while (p < segLen) {
                if (p + 17 > segLen) return false;
                const int tableClass = seg[p] >> 4, id = seg[p] & 15;
                if (tableClass > 1 || id > 3) return false;
                uint32_t codes = 0, total = 0;
                for (int bits = 1; bits <= 16; ++bits) {
                    const uint32_t count = seg[p + bits];
                    codes += count;
                    total += count;
                    if (count && codes > (1u << bits)) return false;
                    codes <<= 1;
                }
                if (total > 256 || p + 17 + total > segLen) return false;
                (tableClass ? ac : dc)[id] = true;
                p += 17 + total;
            }
        } else if (m >= 0xC0 && m <= 0xC2) {
            frame = true;
            progressive = m == 0xC2;
        } else if (m == 0xDA) {
            if (!frame || segLen < 1) return false;
            const size_t count = seg[0];
            if (segLen < 1 + 2 * count + 3) return false;
            const int spectralStart = seg[1 + 2 * count];
            const int approxHigh = seg[3 + 2 * count] >> 4;
            const bool needDc = !progressive || (spectralStart == 0 && approxHigh == 0);
            const bool needAc = !progressive || spectralStart > 0;
            for (size_t k = 0; k < count; ++k) {
                const int dcId = seg[2 + 2 * k] >> 4, acId = seg[2 + 2 * k] & 15;
                if (dcId > 3 || acId > 3) return false;
                if ((needDc && !dc[dcId]) || (needAc && !ac[acId])) return false;
            }
            // The scan's coded data runs to the first marker that is neither a stuffed byte
            // nor a restart.
            while (i + 1 < n && !(d[i] == 0xFF && d[i + 1] != 0x00 && (d[i + 1] < 0xD0 || d[i + 1] > 0xD7))) ++i;
        }
    }
    return false;  // no end-of-image marker
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

uint16_t ToShort(float v) {
    return static_cast<uint16_t>(std::lround(std::clamp(v, 0.f, 1.f) * 65535.f));
}

// A channel of `bits` bits from 0..1, and back.
unsigned Pack(float v, int bits) {
    const float top = static_cast<float>((1u << bits) - 1);
    return static_cast<unsigned>(std::lround(std::clamp(v, 0.f, 1.f) * top));
}
float Unpack(unsigned v, int bits) { return static_cast<float>(v) / static_cast<float>((1u << bits) - 1); }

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
    readable_ = true;
    pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
}

int Texture2D::mipmapCount() const {
    if (!mipChain_) return 1;
    int levels = 1;
    for (int side = std::max(width_, height_); side > 1; side /= 2) ++levels;
    return levels;
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
    return std::make_shared<Texture2D>(width, height, format, mipChain);
}

int Texture2D::maxDecodeDimension() { return gMaxDecodeDimension.load(); }

void Texture2D::SetMaxDecodeDimension(int pixels) { gMaxDecodeDimension.store(std::max(pixels, 1)); }

bool Texture2D::LoadImage(const uint8_t* data, size_t size) {
    if (!data || size == 0) return false;
    // stb_image would also take BMP, GIF, TGA and others; TGA has no magic number, so random
    // bytes can pass its test. Only the two formats the content uses are let through.
    const bool jpeg = LooksLikeJpeg(data, size);
    if (!LooksLikePng(data, size) && !jpeg) return false;
    if (jpeg ? !JpegTablesAreSound(data, size) : !PngChunksFit(data, size)) return false;
    if (size > static_cast<size_t>(INT32_MAX)) return false;
    const int len = static_cast<int>(size);

    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return false;
    const int limit = maxDecodeDimension();
    if (w <= 0 || h <= 0 || w > limit || h > limit) {
        Log::Warning("picture of " + std::to_string(w) + "x" + std::to_string(h) +
                     " exceeds the decode limit of " + std::to_string(limit));
        return false;
    }

    int dw = 0, dh = 0;
    stbi_uc* decoded = stbi_load_from_memory(data, len, &dw, &dh, &channels, 4);
    if (!decoded) return false;
    // The header said one size; a decoder that disagrees with itself is not to be trusted.
    if (dw != w || dh != h) {
        stbi_image_free(decoded);
        return false;
    }

    const size_t row = static_cast<size_t>(dw) * 4;
    std::vector<uint8_t> pixels(row * dh);
    for (int y = 0; y < dh; ++y)
        std::memcpy(pixels.data() + row * (dh - 1 - y), decoded + row * y, row);
    stbi_image_free(decoded);

    width_ = dw;
    height_ = dh;
    format_ = TextureFormat::RGBA32;
    pixels_ = std::move(pixels);
    readable_ = true;
    return true;
}

Color Texture2D::ReadAt(size_t index) const {
    const uint8_t* p = pixels_.data() + index * bytesPerPixel();
    auto f = [](uint8_t b) { return b / 255.f; };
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
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e9f || std::fabs(fy) > 1e9f) return GetPixel(0, 0);
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    Color bottom = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    Color top = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::Lerp(bottom, top, ty);
}

std::vector<Color> Texture2D::GetPixels() const { return GetPixels(0, 0, width_, height_); }

std::vector<Color> Texture2D::GetPixels(int x, int y, int w, int h) const {
    std::vector<Color> out;
    if (!CheckBlock(x, y, w, h, "GetPixels")) return out;
    out.reserve(static_cast<size_t>(w) * h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) out.push_back(ReadAt(static_cast<size_t>(y + row) * width_ + x + col));
    return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) { SetPixels(0, 0, width_, height_, colors); }

void Texture2D::SetPixels(int x, int y, int w, int h, const std::vector<Color>& colors) {
    if (!CheckBlock(x, y, w, h, "SetPixels")) return;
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
    ++applyCount_;
    if (makeNoLongerReadable) {
        readable_ = false;
        pixels_.clear();
        pixels_.shrink_to_fit();
    }
}

}  // namespace Engine
