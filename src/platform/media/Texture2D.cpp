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

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), format_(format), mipChain_(mipChain) {
    pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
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
    return true;
}

Color Texture2D::GetPixel(int x, int y) const {
    x = Wrap(x, width_, wrapMode);
    y = Wrap(y, height_, wrapMode);
    const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    auto f = [](uint8_t b) { return b / 255.f; };
    switch (format_) {
        case TextureFormat::Alpha8: return {1, 1, 1, f(p[0])};
        case TextureFormat::RGB24: return {f(p[0]), f(p[1]), f(p[2]), 1};
        case TextureFormat::RGBA32: return {f(p[0]), f(p[1]), f(p[2]), f(p[3])};
    }
    return {};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    x = Wrap(x, width_, wrapMode);
    y = Wrap(y, height_, wrapMode);
    uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    switch (format_) {
        case TextureFormat::Alpha8: p[0] = ToByte(c.a); break;
        case TextureFormat::RGB24: p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); break;
        case TextureFormat::RGBA32:
            p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); p[3] = ToByte(c.a);
            break;
    }
}

void Texture2D::Apply(bool /*updateMipmaps*/) { ++applyCount_; }

}  // namespace Engine
