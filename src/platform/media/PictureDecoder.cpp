#include "platform/media/PictureDecoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <spng.h>
#include <stb_image.h>
#include <zlib.h>

#include "platform/engine/Log.h"

namespace Engine {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool LooksLikePng(const uint8_t* d, size_t n) { return n >= 8 && std::memcmp(d, kPngSignature, 8) == 0; }

bool LooksLikeJpeg(const uint8_t* d, size_t n) {
    return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool WithinLimit(int64_t w, int64_t h, int limit) {
    if (w <= limit && h <= limit) return true;
    Log::Warning("picture of " + std::to_string(w) + "x" + std::to_string(h) + " exceeds the decode limit of " +
                 std::to_string(limit));
    return false;
}

// Rows arrive top-down; textures keep them bottom-up.
DecodedPicture FlippedCopy(const uint8_t* topDown, int w, int h) {
    DecodedPicture out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(out.pixels.data() + row * (h - 1 - y), topDown + row * y, row);
    return out;
}

// --- PNG ---

struct Span {
    const uint8_t* data;
    size_t size;
};

struct PngFile {
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colour = 0, interlace = 0;
    Span palette{nullptr, 0};
    Span transparency{nullptr, 0};
    std::vector<Span> imageData;
    // The chunks that make the picture (header, palette, transparency, image data, end), whole
    // and in file order; everything else is left out.
    std::vector<Span> pictureChunks;
};

bool ValidDepth(uint8_t colour, uint8_t depth) {
    switch (colour) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
    }
    return false;
}

// The chunk walk. A decoder that grows its buffer to a chunk's declared length before reading
// the chunk would let a PNG of a few hundred bytes claiming a 2 GB chunk cost 2 GB, so every
// chunk must fit in the bytes at hand, up to the end chunk. The header must come first and be
// well formed.
std::optional<PngFile> ReadChunks(const uint8_t* d, size_t n) {
    PngFile png;
    size_t i = 8;  // past the signature
    bool first = true;
    while (i + 12 <= n) {
        const uint32_t len = Be32(d + i);
        if (len > n - i - 12) return std::nullopt;
        const uint8_t* type = d + i + 4;
        const uint8_t* body = d + i + 8;
        const Span whole{d + i, 12 + static_cast<size_t>(len)};
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || len != 13) return std::nullopt;
            png.width = Be32(body);
            png.height = Be32(body + 4);
            png.depth = body[8];
            png.colour = body[9];
            png.interlace = body[12];
            if (png.width == 0 || png.height == 0 || png.width > INT32_MAX || png.height > INT32_MAX) return std::nullopt;
            if (!ValidDepth(png.colour, png.depth) || body[10] != 0 || body[11] != 0 || png.interlace > 1) return std::nullopt;
            first = false;
            png.pictureChunks.push_back(whole);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            png.pictureChunks.push_back(whole);
            return png;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            png.imageData.push_back({body, len});
            png.pictureChunks.push_back(whole);
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            png.palette = {body, len};
            png.pictureChunks.push_back(whole);
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            png.transparency = {body, len};
            png.pictureChunks.push_back(whole);
        }
        i += 12 + static_cast<size_t>(len);
    }
    return std::nullopt;  // no end chunk
}

// The files the fast path takes: one byte a sample, no interlacing, and transparency only
// through a palette.
bool IsPlain(const PngFile& png) {
    if (png.depth != 8 || png.interlace != 0) return false;
    if (png.colour == 3) return true;
    return png.transparency.data == nullptr;
}

int Channels(uint8_t colour) {
    switch (colour) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
    }
    return 0;
}

// Inflates the image data into exactly `outSize` bytes in one call, with the whole picture as
// the output window: zlib then stays on its fast path (a row at a time would run most of a
// narrow picture through its careful one) and keeps no sliding window of its own. Image data
// split over several chunks is joined first. The zlib header is checked here and the stream
// inflated raw: the Adler-32 at its end is not verified, so it is not computed either. Data
// after the picture's last byte is ignored.
bool InflateAll(const std::vector<Span>& chunks, uint8_t* out, size_t outSize) {
    std::vector<uint8_t> joined;
    Span stream = chunks.front();
    if (chunks.size() > 1) {
        size_t total = 0;
        for (const Span& c : chunks) total += c.size;
        joined.reserve(total);
        for (const Span& c : chunks) joined.insert(joined.end(), c.data, c.data + c.size);
        stream = {joined.data(), joined.size()};
    }
    if (stream.size < 2 || stream.size - 2 > UINT_MAX || outSize > UINT_MAX) return false;
    const uint8_t cmf = stream.data[0], flg = stream.data[1];
    const bool deflate = (cmf & 0x0F) == 8 && (cmf >> 4) <= 7;
    const bool presetDictionary = (flg & 0x20) != 0;
    if (!deflate || presetDictionary || ((cmf << 8) | flg) % 31 != 0) return false;

    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    std::unique_ptr<z_stream, int (*)(z_stream*)> end(&zs, inflateEnd);
    zs.next_in = const_cast<Bytef*>(stream.data + 2);
    zs.avail_in = static_cast<uInt>(stream.size - 2);
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(outSize);
    const int r = inflate(&zs, Z_FINISH);
    const bool full = zs.avail_out == 0;
    // Z_BUF_ERROR with the output full: the stream goes on past the picture.
    return full && (r == Z_STREAM_END || r == Z_BUF_ERROR || r == Z_OK);
}

// The predictor written without branches: on noisy pictures its choice is a coin toss that a
// branch predictor cannot learn.
uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bc = pb <= pc ? b : c;
    const int pbc = pb <= pc ? pb : pc;
    return static_cast<uint8_t>(pa <= pbc ? a : bc);
}

#if defined(__SSE2__)
// Three- and four-byte pixels, the common case, a pixel at a time: each pixel of a row
// depends on the one before it, so the gain is in working on a pixel's channels together.
template <size_t Bpp>
__m128i LoadPixel(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, Bpp);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
}

template <size_t Bpp>
void StorePixel(uint8_t* p, __m128i v) {
    const uint32_t x = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    std::memcpy(p, &x, Bpp);
}

inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Sub (1), Average (3) or Paeth (4) over one row; channels in 16-bit lanes.
template <size_t Bpp, int Filter>
void UnfilterPixels(uint8_t* cur, const uint8_t* prev, size_t bytes) {
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    for (size_t i = 0; i < bytes; i += Bpp) {
        const __m128i x = LoadPixel<Bpp>(cur + i);
        __m128i predicted = a;
        if constexpr (Filter == 3) {
            predicted = _mm_srli_epi16(_mm_add_epi16(a, LoadPixel<Bpp>(prev + i)), 1);
        } else if constexpr (Filter == 4) {
            const __m128i b = LoadPixel<Bpp>(prev + i);
            const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
            const __m128i pa = Abs16(bc), pb = Abs16(ac), pc = Abs16(_mm_add_epi16(bc, ac));
            const __m128i smallest = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
            // a when it is nearest, else b when it is, else c: the order PNG breaks ties in.
            const __m128i takeA = _mm_cmpeq_epi16(pa, smallest);
            const __m128i takeB = _mm_andnot_si128(takeA, _mm_cmpeq_epi16(pb, smallest));
            const __m128i takeC = _mm_andnot_si128(_mm_or_si128(takeA, takeB), _mm_set1_epi16(-1));
            predicted = _mm_or_si128(_mm_or_si128(_mm_and_si128(takeA, a), _mm_and_si128(takeB, b)),
                                     _mm_and_si128(takeC, c));
            c = b;
        }
        a = _mm_and_si128(_mm_add_epi16(x, predicted), low);
        StorePixel<Bpp>(cur + i, a);
    }
}

template <size_t Bpp>
bool UnfilterWide(uint8_t filter, uint8_t* cur, const uint8_t* prev, size_t bytes) {
    switch (filter) {
        case 1: UnfilterPixels<Bpp, 1>(cur, prev, bytes); return true;
        case 3: UnfilterPixels<Bpp, 3>(cur, prev, bytes); return true;
        case 4: UnfilterPixels<Bpp, 4>(cur, prev, bytes); return true;
    }
    return false;
}
#endif

// Undoes one row's filter in place; `prev` is the row above, already unfiltered (zeros above
// the first). False for a filter type PNG does not define.
bool Unfilter(uint8_t filter, uint8_t* cur, const uint8_t* prev, size_t bytes, size_t bpp) {
#if defined(__SSE2__)
    if (filter != 0 && filter != 2) {
        if (bpp == 4) return UnfilterWide<4>(filter, cur, prev, bytes);
        if (bpp == 3) return UnfilterWide<3>(filter, cur, prev, bytes);
    }
#endif
    switch (filter) {
        case 0: return true;
        case 1:
            for (size_t i = bpp; i < bytes; ++i) cur[i] = static_cast<uint8_t>(cur[i] + cur[i - bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < bytes; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
            return true;
        case 3:
            for (size_t i = 0; i < bpp; ++i) cur[i] = static_cast<uint8_t>(cur[i] + (prev[i] >> 1));
            for (size_t i = bpp; i < bytes; ++i) cur[i] = static_cast<uint8_t>(cur[i] + ((cur[i - bpp] + prev[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < bpp; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
            for (size_t i = bpp; i < bytes; ++i) cur[i] = static_cast<uint8_t>(cur[i] + Paeth(cur[i - bpp], prev[i], prev[i - bpp]));
            return true;
    }
    return false;
}

std::optional<DecodedPicture> DecodePlainPng(const PngFile& png) {
    const int w = static_cast<int>(png.width), h = static_cast<int>(png.height);
    const size_t bpp = static_cast<size_t>(Channels(png.colour));
    const size_t rowBytes = bpp * png.width;
    const size_t stride = rowBytes + 1;

    // A palette picture needs its palette; entries it lacks read as opaque black.
    uint8_t table[256][4];
    if (png.colour == 3) {
        const Span& p = png.palette;
        if (!p.data || p.size == 0 || p.size % 3 != 0 || p.size > 256 * 3) return std::nullopt;
        const size_t entries = p.size / 3;
        if (png.transparency.size > entries) return std::nullopt;
        for (size_t k = 0; k < 256; ++k) {
            const bool known = k < entries;
            table[k][0] = known ? p.data[3 * k] : 0;
            table[k][1] = known ? p.data[3 * k + 1] : 0;
            table[k][2] = known ? p.data[3 * k + 2] : 0;
            table[k][3] = k < png.transparency.size ? png.transparency.data[k] : 255;
        }
    }

    std::unique_ptr<uint8_t[]> raw(new uint8_t[stride * h]);
    if (!InflateAll(png.imageData, raw.get(), stride * h)) return std::nullopt;

    std::vector<uint8_t> zeros(rowBytes, 0);
    DecodedPicture out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        uint8_t* row = raw.get() + stride * y;
        uint8_t* cur = row + 1;
        const uint8_t* prev = y == 0 ? zeros.data() : cur - stride;
        if (!Unfilter(row[0], cur, prev, rowBytes, bpp)) return std::nullopt;

        uint8_t* dst = out.pixels.data() + static_cast<size_t>(w) * 4 * (h - 1 - y);
        switch (png.colour) {
            case 6: std::memcpy(dst, cur, rowBytes); break;
            case 2:
                for (int x = 0; x < w; ++x, dst += 4, cur += 3) {
                    dst[0] = cur[0]; dst[1] = cur[1]; dst[2] = cur[2]; dst[3] = 255;
                }
                break;
            case 4:
                for (int x = 0; x < w; ++x, dst += 4, cur += 2) {
                    dst[0] = dst[1] = dst[2] = cur[0]; dst[3] = cur[1];
                }
                break;
            case 0:
                for (int x = 0; x < w; ++x, dst += 4, ++cur) {
                    dst[0] = dst[1] = dst[2] = cur[0]; dst[3] = 255;
                }
                break;
            case 3:
                for (int x = 0; x < w; ++x, dst += 4, ++cur) std::memcpy(dst, table[*cur], 4);
                break;
        }
    }
    return out;
}

// Everything else PNG allows: lower and higher bit depths, interlacing, colour-key transparency.
// libspng is handed only the chunks that make the picture: text, colour profiles and the rest
// (some of them compressed, so small in the file and large in memory) never reach it, as they
// never reached stb_image.
std::optional<DecodedPicture> DecodeOtherPng(const PngFile& png) {
    std::vector<uint8_t> picture(kPngSignature, kPngSignature + 8);
    for (const Span& chunk : png.pictureChunks) picture.insert(picture.end(), chunk.data, chunk.data + chunk.size);

    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32), spng_ctx_free);
    if (!ctx) return std::nullopt;
    spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
    spng_set_image_limits(ctx.get(), png.width, png.height);
    if (spng_set_png_buffer(ctx.get(), picture.data(), picture.size()) != 0) return std::nullopt;
    size_t bytes = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &bytes) != 0) return std::nullopt;
    if (bytes != static_cast<size_t>(png.width) * png.height * 4) return std::nullopt;
    std::unique_ptr<uint8_t[]> topDown(new uint8_t[bytes]);
    if (spng_decode_image(ctx.get(), topDown.get(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) return std::nullopt;
    return FlippedCopy(topDown.get(), static_cast<int>(png.width), static_cast<int>(png.height));
}

std::optional<DecodedPicture> DecodePng(const uint8_t* data, size_t size, int limit) {
    std::optional<PngFile> png = ReadChunks(data, size);
    if (!png || png->imageData.empty()) return std::nullopt;
    if (!WithinLimit(png->width, png->height, limit)) return std::nullopt;
    // Only a limit set far beyond any screen lets this through; the sizes below must not wrap.
    if (uint64_t{png->width} * png->height > (uint64_t{1} << 40)) return std::nullopt;
    return IsPlain(*png) ? DecodePlainPng(*png) : DecodeOtherPng(*png);
}

// --- JPEG ---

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

std::optional<DecodedPicture> DecodeJpeg(const uint8_t* data, size_t size, int limit) {
    if (!JpegTablesAreSound(data, size) || size > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    const int len = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return std::nullopt;
    if (w <= 0 || h <= 0 || !WithinLimit(w, h, limit)) return std::nullopt;
    int dw = 0, dh = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(stbi_load_from_memory(data, len, &dw, &dh, &channels, 4),
                                                      stbi_image_free);
    // The header said one size; a decoder that disagrees with itself is not to be trusted.
    if (!decoded || dw != w || dh != h) return std::nullopt;
    return FlippedCopy(decoded.get(), dw, dh);
}

}  // namespace

std::optional<DecodedPicture> PictureDecoder::Decode(const uint8_t* data, size_t size, int maxDimension) {
    if (!data || size == 0) return std::nullopt;
    try {
        if (LooksLikePng(data, size)) return DecodePng(data, size, maxDimension);
        if (LooksLikeJpeg(data, size)) return DecodeJpeg(data, size, maxDimension);
    } catch (const std::bad_alloc&) {
        // A picture within the limit that still does not fit in memory is not decoded either.
    }
    // stb_image would also take BMP, GIF, TGA and others; TGA has no magic number, so random
    // bytes can pass its test. Only the two formats the content uses are let through.
    return std::nullopt;
}

}  // namespace Engine
