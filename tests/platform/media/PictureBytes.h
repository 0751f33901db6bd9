// Real picture files built in memory, so decode tests need no binary fixtures: PNG with stored
// (uncompressed) deflate blocks, and baseline JPEG whose 8x8 blocks each hold one flat colour
// (only the DC coefficient is coded, so the decoder reproduces every block's colour to within
// rounding).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace PictureBytes {

struct Rgba {
    uint8_t r, g, b, a;
};

namespace detail {

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

inline uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc32(body.data(), body.size()));
}

}  // namespace detail

namespace detail {

// The zlib stream of `raw` in stored (uncompressed) deflate blocks.
inline std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    do {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    return z;
}

inline int Predict(int filter, int a, int b, int c) {
    switch (filter) {
        case 1: return a;
        case 2: return b;
        case 3: return (a + b) / 2;
        case 4: {
            int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
    }
    return 0;
}

}  // namespace detail

// A PNG of one byte a sample in one of the plain colour types (0 grey, 2 RGB, 3 palette,
// 4 grey and alpha, 6 RGBA). `sample(x, y)` gives a pixel's bytes, rows top-down as a file
// stores them; row y is written with filter `filterOf(y)` (0 none .. 4 Paeth), so every way of
// undoing a filter can be checked against known pixels.
inline std::vector<uint8_t> FilteredPng(int w, int h, uint8_t colour,
                                        const std::function<std::vector<uint8_t>(int x, int y)>& sample,
                                        const std::function<int(int y)>& filterOf,
                                        const std::vector<uint8_t>& palette = {},
                                        const std::vector<uint8_t>& transparency = {}) {
    const size_t bpp = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    const size_t rowBytes = bpp * static_cast<size_t>(w);
    std::vector<uint8_t> above(rowBytes, 0), raw;
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < w; ++x) {
            auto px = sample(x, y);
            px.resize(bpp);
            row.insert(row.end(), px.begin(), px.end());
        }
        const int filter = filterOf(y);
        raw.push_back(static_cast<uint8_t>(filter));
        for (size_t i = 0; i < rowBytes; ++i) {
            int a = i >= bpp ? row[i - bpp] : 0, b = above[i], c = i >= bpp ? above[i - bpp] : 0;
            raw.push_back(static_cast<uint8_t>(row[i] - detail::Predict(filter, a, b, c)));
        }
        above = row;
    }
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    detail::Put32(ihdr, static_cast<uint32_t>(w));
    detail::Put32(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, colour, 0, 0, 0});  // 8 bits a sample, not interlaced
    detail::Chunk(out, "IHDR", ihdr);
    if (!palette.empty()) detail::Chunk(out, "PLTE", palette);
    if (!transparency.empty()) detail::Chunk(out, "tRNS", transparency);
    detail::Chunk(out, "IDAT", detail::StoredZlib(raw));
    detail::Chunk(out, "IEND", {});
    return out;
}

// A PNG of `w` x `h` RGBA pixels, rows top-down as a file stores them.
inline std::vector<uint8_t> Png(int w, int h, const std::function<Rgba(int x, int y)>& pixel) {
    return FilteredPng(
        w, h, 6,
        [&](int x, int y) {
            Rgba p = pixel(x, y);
            return std::vector<uint8_t>{p.r, p.g, p.b, p.a};
        },
        [](int) { return 0; });
}

namespace detail {

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Bits(uint32_t code, int len) {
        for (int i = len - 1; i >= 0; --i) {
            acc_ = static_cast<uint8_t>((acc_ << 1) | ((code >> i) & 1));
            if (++n_ == 8) Flush();
        }
    }
    void Finish() {
        while (n_ != 0) Bits(1, 1);  // pad with ones
    }

private:
    void Flush() {
        out_.push_back(acc_);
        if (acc_ == 0xFF) out_.push_back(0x00);
        acc_ = 0;
        n_ = 0;
    }
    std::vector<uint8_t>& out_;
    uint8_t acc_ = 0;
    int n_ = 0;
};

inline void Segment(std::vector<uint8_t>& out, uint8_t marker, const std::vector<uint8_t>& body) {
    out.push_back(0xFF);
    out.push_back(marker);
    size_t len = body.size() + 2;
    out.push_back(static_cast<uint8_t>(len >> 8));
    out.push_back(static_cast<uint8_t>(len));
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace detail

// A baseline JPEG, YCbCr without subsampling, whose 8x8 block (bx, by) is the flat colour
// `block(bx, by)` (by counted from the top). Sizes need not be multiples of 8.
inline std::vector<uint8_t> Jpeg(int w, int h, const std::function<Rgba(int bx, int by)>& block) {
    using namespace detail;
    std::vector<uint8_t> out = {0xFF, 0xD8};
    std::vector<uint8_t> dqt = {0x00};
    dqt.insert(dqt.end(), 64, 1);
    Segment(out, 0xDB, dqt);
    Segment(out, 0xC0, {8, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h), static_cast<uint8_t>(w >> 8),
                        static_cast<uint8_t>(w), 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
    // DC: the usual luminance table (categories 0..11); AC: one symbol, end of block.
    const uint8_t dcBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> dht = {0x00};
    dht.insert(dht.end(), dcBits, dcBits + 16);
    for (uint8_t v = 0; v < 12; ++v) dht.push_back(v);
    dht.push_back(0x10);
    dht.insert(dht.end(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    dht.push_back(0x00);
    Segment(out, 0xC4, dht);
    Segment(out, 0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});

    uint32_t dcCode[12];
    int dcLen[12];
    {
        uint32_t code = 0;
        int k = 0;
        for (int len = 1; len <= 16; ++len) {
            for (int i = 0; i < dcBits[len - 1]; ++i, ++k) {
                dcCode[k] = code++;
                dcLen[k] = len;
            }
            code <<= 1;
        }
    }
    BitWriter bits(out);
    int prev[3] = {0, 0, 0};
    for (int by = 0; by < (h + 7) / 8; ++by) {
        for (int bx = 0; bx < (w + 7) / 8; ++bx) {
            Rgba c = block(bx, by);
            double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            double cb = -0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b + 128;
            double cr = 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b + 128;
            double comp[3] = {y, cb, cr};
            for (int i = 0; i < 3; ++i) {
                int dc = static_cast<int>(std::lround((comp[i] - 128) * 8));
                int diff = dc - prev[i];
                prev[i] = dc;
                int mag = diff < 0 ? -diff : diff;
                int cat = 0;
                while ((1 << cat) <= mag) ++cat;
                bits.Bits(dcCode[cat], dcLen[cat]);
                if (cat) bits.Bits(static_cast<uint32_t>(diff < 0 ? diff + (1 << cat) - 1 : diff), cat);
                bits.Bits(0, 1);  // end of block
            }
        }
    }
    bits.Finish();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

inline std::vector<uint8_t> Solid(int w, int h, Rgba c) {
    return Png(w, h, [c](int, int) { return c; });
}

}  // namespace PictureBytes
