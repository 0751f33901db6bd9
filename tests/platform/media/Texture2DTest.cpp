/*
 * Tests a texture from both ends: pictures decoded from PNG and JPEG bytes, and pixels written and
 * read through the texture's own calls. Decoding tests build their files in memory, load them and
 * compare pixels with the values that went in or with a second decoder's result. Files store the
 * top row first and the texture stores the bottom row first, so comparisons flip y. Refusal tests
 * also check that a failed call leaves the texture as it was, and some read the captured log for
 * the reason.
 */
#include "platform/media/Texture2D.h"

#include <gtest/gtest.h>

#include <spng.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/media/PictureBytes.h"

using namespace Engine;
using PictureBytes::Rgba;

namespace {

// The half-transparent colour has four different channel values, so swapped channels or colours
// multiplied by alpha would show up in a comparison.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kHalf{10, 20, 30, 128};

// A 3x2 picture whose top row is red, green, blue and whose bottom row is half-transparent.
std::vector<uint8_t> SamplePng() {
    return PictureBytes::Png(3, 2, [](int x, int y) {
        if (y == 1) return kHalf;
        return x == 0 ? kRed : x == 1 ? kGreen : kBlue;
    });
}

// Scales the 0 to 1 channels up to bytes, so the tolerance counts byte steps; 0 asks for the exact
// value.
void ExpectColor(Color c, Rgba want, float tolerance) {
    EXPECT_NEAR(c.r * 255, want.r, tolerance);
    EXPECT_NEAR(c.g * 255, want.g, tolerance);
    EXPECT_NEAR(c.b * 255, want.b, tolerance);
    EXPECT_NEAR(c.a * 255, want.a, tolerance);
}

// The offset of the first segment with this marker (header segments come before any coded
// data, so the first match is the marker itself).
size_t SegmentAt(const std::vector<uint8_t>& jpeg, uint8_t marker) {
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    // Not found gives 0, the same as a match at the very start, so callers must ask for a marker
    // that the file contains.
    return 0;
}

// Noise the way a test can repeat it: a byte for each (x, y, channel).
uint8_t Noise(int x, int y, int channel) {
    // The products are unsigned so that overflow wraps in a defined way and gives the same noise
    // on each platform.
    uint32_t v = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(channel) * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return static_cast<uint8_t>(v >> 24);
}

// The texture's pixel (x, y) of a file's row `y` counted from the top.
Rgba PixelFromTop(const Texture2D& tex, int x, int y) {
    // With five rows, file row 0 is texture row 4. The factor 4 is bytes per pixel, so this holds
    // for four-byte RGBA textures, not for other formats.
    const uint8_t* p = tex.GetRawTextureData().data() + (static_cast<size_t>(tex.height() - 1 - y) * tex.width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool operator==(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The numeric conversion matters: streaming a uint8_t directly would print it as a character.
std::string Show(Rgba c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// Sets the decode limit for one scope. The limit is static and shared by all textures, so it has
// to be put back or later tests would run under it.
class DecodeLimit {
public:
    // The old limit is saved in the initialiser list, before the body overwrites it.
    explicit DecodeLimit(int px) : saved_(Texture2D::maxDecodeDimension()) { Texture2D::SetMaxDecodeDimension(px); }
    // Runs on an early return from a failed ASSERT too.
    ~DecodeLimit() { Texture2D::SetMaxDecodeDimension(saved_); }

private:
    int saved_;
};

}  // namespace

TEST(Texture2D, DecodesPngWithRowsBottomUp) {
    // Starts with another size and format, so the checks below prove that loading replaces both
    // while the name stays.
    auto tex = Texture2D::Create(2, 2, TextureFormat::Alpha8);
    tex->SetName("logo.png");
    ASSERT_TRUE(tex->LoadImage(SamplePng()));
    EXPECT_EQ(tex->width(), 3);
    EXPECT_EQ(tex->height(), 2);
    EXPECT_EQ(tex->format(), TextureFormat::RGBA32);
    EXPECT_EQ(tex->name(), "logo.png");
    // The file's first row is the top one, which is y = height - 1 here.
    ExpectColor(tex->GetPixel(0, 1), kRed, 0);
    ExpectColor(tex->GetPixel(1, 1), kGreen, 0);
    ExpectColor(tex->GetPixel(2, 1), kBlue, 0);
    ExpectColor(tex->GetPixel(1, 0), kHalf, 0);
}

TEST(Texture2D, DecodesEveryPlainPngLayoutWithEveryFilter) {
    // Seven pixels a row, so three- and one-byte pixels end off a word boundary; the last palette
    // index is past the palette and reads as opaque black.
    const int w = 7, h = 5;
    const std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // Shorter than the three-entry palette on purpose: entry 2 has no alpha of its own and must
    // come out opaque.
    const std::vector<uint8_t> alphas = {0, 128};
    const struct {
        const char* name;
        uint8_t colour;
        int channels;
        std::function<Rgba(const std::vector<uint8_t>&)> expected;
    } layouts[] = {
        {"grey", 0, 1, [](const std::vector<uint8_t>& s) { return Rgba{s[0], s[0], s[0], 255}; }},
        {"grey and alpha", 4, 2, [](const std::vector<uint8_t>& s) { return Rgba{s[0], s[0], s[0], s[1]}; }},
        {"RGB", 2, 3, [](const std::vector<uint8_t>& s) { return Rgba{s[0], s[1], s[2], 255}; }},
        {"RGBA", 6, 4, [](const std::vector<uint8_t>& s) { return Rgba{s[0], s[1], s[2], s[3]}; }},
        {"palette", 3, 1,
         [&](const std::vector<uint8_t>& s) {
             if (s[0] >= 3) return Rgba{0, 0, 0, 255};
             return Rgba{palette[3 * s[0]], palette[3 * s[0] + 1], palette[3 * s[0] + 2],
                         s[0] < alphas.size() ? alphas[s[0]] : uint8_t{255}};
         }},
    };
    for (const auto& layout : layouts) {
        auto sample = [&](int x, int y) {
            std::vector<uint8_t> s;
            for (int c = 0; c < layout.channels; ++c) s.push_back(Noise(x, y, c));
            // Limits palette indices to 0 to 3, where 3 is the one past the palette.
            if (layout.colour == 3) s[0] %= 4;
            return s;
        };
        // Five rows and five filters: within one file each row uses a different filter, and over
        // the five shifts each filter also lands on the first row, which has no row above to
        // predict from.
        for (int shift = 0; shift < 5; ++shift) {
            SCOPED_TRACE(std::string(layout.name) + ", first row filter " + std::to_string(shift));
            auto bytes = PictureBytes::FilteredPng(w, h, layout.colour, sample, [shift](int y) { return (y + shift) % 5; },
                                                   layout.colour == 3 ? palette : std::vector<uint8_t>{},
                                                   layout.colour == 3 ? alphas : std::vector<uint8_t>{});
            auto tex = Texture2D::Create();
            ASSERT_TRUE(tex->LoadImage(bytes));
            ASSERT_EQ(tex->width(), w);
            ASSERT_EQ(tex->height(), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The noise depends on nothing but its arguments, so calling sample again
                    // gives the value that was encoded.
                    Rgba want = layout.expected(sample(x, y)), got = PixelFromTop(*tex, x, y);
                    ASSERT_TRUE(got == want) << "at " << x << "," << y << ": " << Show(got) << " != " << Show(want);
                }
        }
    }
}

TEST(Texture2D, CompressedPngMatchesAReferenceDecoder) {
    // Real deflate and an encoder that picks each row's filter itself, over noise (the hardest
    // case for both), in every channel count and at widths around the pixel sizes.
    for (int channels = 1; channels <= 4; ++channels)
        for (int w : {1, 2, 5, 33}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, width " + std::to_string(w));
            const int h = 4;
            std::vector<uint8_t> pixels;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < channels; ++c) pixels.push_back(static_cast<uint8_t>(Noise(x, y, c) & 0xF0));
            std::vector<uint8_t> png;
            // The writer hands its output to the callback, with the address of the png vector
            // passed through as the first argument. The last argument is the row stride in bytes.
            ASSERT_TRUE(stbi_write_png_to_func(
                [](void* out, void* data, int n) {
                    auto* bytes = static_cast<uint8_t*>(data);
                    static_cast<std::vector<uint8_t>*>(out)->insert(static_cast<std::vector<uint8_t>*>(out)->end(), bytes, bytes + n);
                },
                &png, w, h, channels, pixels.data(), w * channels));
            int rw = 0, rh = 0, rc = 0;
            // Asking for 4 channels makes stb expand each layout to RGBA, so a grey value g
            // arrives as g, g, g, 255. rc receives the file's own channel count, not 4. The buffer
            // belongs to the caller, hence the deleter.
            std::unique_ptr<stbi_uc, void (*)(void*)> reference(
                stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &rw, &rh, &rc, 4), stbi_image_free);
            ASSERT_TRUE(reference);
            auto tex = Texture2D::Create();
            ASSERT_TRUE(tex->LoadImage(png));
            ASSERT_EQ(tex->width(), w);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The reference keeps the file's order, top row first, so it is indexed
                    // without the flip that PixelFromTop makes.
                    const stbi_uc* r = reference.get() + (y * w + x) * 4;
                    ASSERT_TRUE(PixelFromTop(*tex, x, y) == (Rgba{r[0], r[1], r[2], r[3]})) << "at " << x << "," << y;
                }
        }
}

TEST(Texture2D, DecodesTheOtherPngLayouts) {
    // Bit depths other than 8, interlacing and colour-key transparency, written by a second
    // encoder. 16-bit samples repeat their byte, so the 8-bit result is that byte.
    struct Case {
        const char* name;
        uint8_t depth, colour, interlace;
        std::function<std::vector<uint8_t>(int x, int y)> samples;  // one pixel, as the file packs it
        std::function<Rgba(int x, int y)> expected;
        bool colourKey;
    };
    const int w = 6, h = 5;
    // The largest value is 5 * 40 + 4 = 204, which fits a byte, and y stays below 40, so no two
    // pixels are equal. The colour key grey(2, 1) = 81 therefore makes exactly one pixel
    // transparent.
    auto grey = [](int x, int y) { return static_cast<uint8_t>(x * 40 + y); };
    const std::vector<Case> cases = {
        {"interlaced RGB", 8, 2, 1, [](int x, int y) { return std::vector<uint8_t>{Noise(x, y, 0), Noise(x, y, 1), Noise(x, y, 2)}; },
         [](int x, int y) { return Rgba{Noise(x, y, 0), Noise(x, y, 1), Noise(x, y, 2), 255}; }, false},
        {"16-bit grey and alpha", 16, 4, 0,
         [](int x, int y) {
             // A byte such as 0xAB is written as 0xABAB, which reads the same in either byte
             // order.
             uint8_t g = Noise(x, y, 0), a = Noise(x, y, 1);
             return std::vector<uint8_t>{g, g, a, a};
         },
         [](int x, int y) { return Rgba{Noise(x, y, 0), Noise(x, y, 0), Noise(x, y, 0), Noise(x, y, 1)}; }, false},
        {"grey with a colour key", 8, 0, 0, [&](int x, int y) { return std::vector<uint8_t>{grey(x, y)}; },
         [&](int x, int y) {
             uint8_t g = grey(x, y);
             // The cast is needed because the conditional yields an int, which braces would refuse
             // to narrow.
             return Rgba{g, g, g, static_cast<uint8_t>(g == grey(2, 1) ? 0 : 255)};
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto s = c.samples(x, y);
                image.insert(image.end(), s.begin(), s.end());
            }
        std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> enc(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
        // Sends the output to memory owned by the encoder; without this it would need a file or
        // stream to write to.
        spng_set_option(enc.get(), SPNG_ENCODE_TO_BUFFER, 1);
        // Fields run width, height, depth, colour type, compression, filter, interlace.
        spng_ihdr ihdr{w, h, c.depth, c.colour, 0, 0, c.interlace};
        ASSERT_EQ(spng_set_ihdr(enc.get(), &ihdr), 0);
        if (c.colourKey) {
            spng_trns trns{};
            // The transparency chunk has to be set before the image is encoded, because it
            // precedes the image data in the file.
            trns.gray = grey(2, 1);
            ASSERT_EQ(spng_set_trns(enc.get(), &trns), 0);
        }
        // The pixels are passed in the file's own sample layout, row by row, even for the
        // interlaced case, where the encoder splits them into passes. Finalizing adds the end
        // chunk.
        ASSERT_EQ(spng_encode_image(enc.get(), image.data(), image.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
        size_t size = 0;
        int error = 0;
        // Fetching the buffer passes ownership to the caller, so it is released with free and not
        // with the context.
        std::unique_ptr<void, void (*)(void*)> png(spng_get_png_buffer(enc.get(), &size, &error), std::free);
        ASSERT_TRUE(png);

        auto tex = Texture2D::Create();
        ASSERT_TRUE(tex->LoadImage(static_cast<const uint8_t*>(png.get()), size));
        ASSERT_EQ(tex->width(), w);
        ASSERT_EQ(tex->height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgba want = c.expected(x, y), got = PixelFromTop(*tex, x, y);
                ASSERT_TRUE(got == want) << "at " << x << "," << y << ": " << Show(got) << " != " << Show(want);
            }
    }
}

TEST(Texture2D, DecodesBaselineJpeg) {
    // Four blocks across, two down: colours by block, top row first as the file stores them.
    const Rgba colours[2][4] = {{kRed, kGreen, kBlue, {255, 255, 255, 255}},
                                {{0, 0, 0, 255}, {128, 128, 128, 255}, {200, 100, 50, 255}, {255, 255, 0, 255}}};
    // At 30 pixels wide, the fourth block is cut to 6 of its 8 columns, which covers a width that
    // is no multiple of the block size.
    auto bytes = PictureBytes::Jpeg(30, 16, [&](int bx, int by) { return colours[by][bx]; });
    auto tex = Texture2D::Create();
    ASSERT_TRUE(tex->LoadImage(bytes));
    EXPECT_EQ(tex->width(), 30);
    EXPECT_EQ(tex->height(), 16);
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 4; ++bx) {
            SCOPED_TRACE("block " + std::to_string(bx) + "," + std::to_string(by));
            // Samples near the middle of each block: the last one reads x = 27, still inside the
            // 30 columns, and block row 0 reads y = 11 from the bottom. The tolerance of 3 allows
            // for rounding in JPEG's colour conversion and transform.
            ExpectColor(tex->GetPixel(bx * 8 + 3, 15 - (by * 8 + 4)), colours[by][bx], 3);
        }
}

TEST(Texture2D, RefusesWhatIsNotAWholePictureAndKeepsItsPixels) {
    const auto png = SamplePng();
    const auto jpeg = PictureBytes::Jpeg(16, 16, [](int bx, int) { return bx ? kBlue : kRed; });
    // Keeps the first n bytes; n must not exceed the size of the input.
    auto cut = [](const std::vector<uint8_t>& v, size_t n) { return std::vector<uint8_t>(v.begin(), v.begin() + n); };
    auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };

    std::vector<uint8_t> hugePng = png;  // IHDR claims 100000 x 100000
    // Width and height are big-endian at offsets 16 and 20, after the 8-byte signature and the
    // chunk's length and type. 0x000186A0 is 100000.
    hugePng[16] = 0; hugePng[17] = 0x01; hugePng[18] = 0x86; hugePng[19] = 0xA0;
    hugePng[20] = 0; hugePng[21] = 0x01; hugePng[22] = 0x86; hugePng[23] = 0xA0;
    // A second image-data chunk that claims 2 GB in a file of a few hundred bytes.
    std::vector<uint8_t> claimsMore(png.begin(), png.end() - 12);
    // The last 12 bytes are the empty end chunk: length, type and checksum. The false chunk goes
    // in front of it, with a claimed length of 0x7A000000.
    claimsMore.insert(claimsMore.end(), {0x7A, 0x00, 0x00, 0x00, 'I', 'D', 'A', 'T', 1, 2, 3, 4});
    claimsMore.insert(claimsMore.end(), png.end() - 12, png.end());
    std::vector<uint8_t> badDeflate = png;
    badDeflate[43] ^= 0xFF;  // the stored block's length no longer matches its complement
    // Whole files whose image data does not make the picture their header announces.
    auto grey = [](int x, int y) { return std::vector<uint8_t>{static_cast<uint8_t>(x + y)}; };
    auto none = [](int) { return 0; };
    std::vector<uint8_t> rowsMissing = PictureBytes::FilteredPng(3, 2, 0, grey, none);
    // Offset 23 is the low byte of the height, which was 2.
    rowsMissing[23] = 3;  // the header now claims three rows
    // PNG defines filters 0 to 4, so 5 on the second row has no meaning.
    const auto unknownFilter = PictureBytes::FilteredPng(3, 2, 0, grey, [](int y) { return y == 1 ? 5 : 0; });
    const auto paletteMissing = PictureBytes::FilteredPng(3, 2, 3, grey, none);
    // One palette entry (1, 2, 3) with two alpha values.
    const auto tooManyAlphas = PictureBytes::FilteredPng(3, 2, 3, grey, none, {1, 2, 3}, {0, 0});
    std::vector<uint8_t> bmp = text("BM");
    bmp.resize(64, 0);
    // Zero-length id, no colour map, uncompressed true colour: a TGA header stb_image would take.
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0};
    // An 18-byte header plus 2 x 2 pixels of 4 bytes makes a complete picture, so the refusal
    // cannot come from missing data.
    tga.resize(18 + 16, 0x7F);

    // A scan that names an AC table the file never defines.
    std::vector<uint8_t> undefinedTable = jpeg;
    // Past the marker, length, component count and component id, byte 6 holds the table numbers:
    // DC in the high half, AC in the low half. 0x01 picks AC table 1.
    undefinedTable.at(SegmentAt(jpeg, 0xDA) + 6) = 0x01;
    // A DC table of 510 codes: valid code lengths, but more symbols than a table holds.
    std::vector<uint8_t> oversizedTable(jpeg.begin(), jpeg.begin() + SegmentAt(jpeg, 0xC4));
    {
        // The first byte selects DC table 0; the next 16 count the codes of each length from 1 to
        // 16 bits. Here lengths 9 and 10 have 255 codes each, 510 in total.
        std::vector<uint8_t> body = {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0};
        body.resize(body.size() + 510, 0);
        // The segment length counts its own two bytes but not the marker: 17 + 510 + 2 = 529,
        // stored as 0x02, 0x11.
        size_t len = body.size() + 2;
        oversizedTable.insert(oversizedTable.end(), {0xFF, 0xC4, uint8_t(len >> 8), uint8_t(len)});
        oversizedTable.insert(oversizedTable.end(), body.begin(), body.end());
        // The rest of the good JPEG follows, its own tables included, so the added segment is the
        // one difference.
        oversizedTable.insert(oversizedTable.end(), jpeg.begin() + SegmentAt(jpeg, 0xC4), jpeg.end());
    }

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"plain text", text("<html>404 not found</html>")},
        {"json", text("{\"code\":500}")},
        {"gif", text("GIF89a\x01\x00\x01\x00\x80\x00\x00")},
        {"bmp", bmp},
        {"tga without magic", tga},
        {"png signature only", cut(png, 8)},
        {"png cut in the header", cut(png, 20)},
        {"png cut in the image data", cut(png, 50)},
        {"png without its end chunk", cut(png, png.size() - 12)},
        {"png with broken deflate", badDeflate},
        {"png chunk longer than the file", claimsMore},
        {"png claiming a huge size", hugePng},
        {"png with rows missing", rowsMissing},
        {"png with an unknown filter", unknownFilter},
        {"png palette picture without a palette", paletteMissing},
        {"png with more alphas than palette entries", tooManyAlphas},
        {"jpeg markers only", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"jpeg cut in the header", cut(jpeg, 40)},
        {"jpeg cut in the scan", cut(jpeg, jpeg.size() - 6)},
        {"jpeg without end marker", cut(jpeg, jpeg.size() - 2)},
        {"jpeg scan naming an undefined table", undefinedTable},
        {"jpeg table with more than 256 codes", oversizedTable},
    };
    auto tex = Texture2D::Create(1, 1);
    tex->SetPixel(0, 0, Color(0.2f, 0.4f, 0.6f, 0.8f));
    // A copy of the pixels. The same texture goes through all cases, so a single refused load that
    // wrote anything would show here.
    const auto before = tex->GetRawTextureData();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(tex->LoadImage(c.bytes));
        EXPECT_EQ(tex->width(), 1);
        EXPECT_EQ(tex->height(), 1);
        EXPECT_EQ(tex->GetRawTextureData(), before);
    }
}

TEST(Texture2D, DimensionLimitIsASetting) {
    const auto wide = PictureBytes::Solid(64, 2, kGreen);
    auto tex = Texture2D::Create(1, 1);
    {
        // One below the picture's width of 64. The second scope sets the limit to exactly 64,
        // which must be accepted: the limit is inclusive.
        DecodeLimit limit(63);
        Log::Capture log;
        EXPECT_FALSE(tex->LoadImage(wide));
        EXPECT_EQ(tex->width(), 1);
        EXPECT_TRUE(log->Contains("picture of 64x2 exceeds the decode limit of 63"));
    }
    {
        DecodeLimit limit(64);
        EXPECT_TRUE(tex->LoadImage(wide));
        EXPECT_EQ(tex->width(), 64);
    }
}

TEST(Texture2D, PixelsFollowFormatAndWrapMode) {
    // A one-row alpha lookup table, the way an effect builds its wave profile.
    auto lut = Texture2D::Create(256, 1, TextureFormat::Alpha8, false);
    // Texel i stores alpha i / 255, so a value read back tells which texel the wrap mode chose.
    for (int i = 0; i < 256; ++i) lut->SetPixel(i, 0, Color(1, 1, 1, i / 255.f));
    EXPECT_EQ(lut->GetRawTextureData().size(), 256u);
    EXPECT_FLOAT_EQ(lut->GetPixel(128, 0).a, 128 / 255.f);

    const struct {
        TextureWrapMode mode;
        int x;
        int expected;
    } cases[] = {
        {TextureWrapMode::Clamp, -5, 0},      {TextureWrapMode::Clamp, 300, 255},
        {TextureWrapMode::Repeat, -1, 255},   {TextureWrapMode::Repeat, 257, 1},
        {TextureWrapMode::Mirror, -1, 0},     {TextureWrapMode::Mirror, 256, 255},
        {TextureWrapMode::Mirror, 260, 251},  {TextureWrapMode::MirrorOnce, -3, 2},
        {TextureWrapMode::MirrorOnce, 999, 255},
    };
    // Repeat takes 257 to 257 - 256 = 1. Mirror runs back from the edge without skipping the last
    // texel: 256 reads 255 and 260 reads 511 - 260 = 251. MirrorOnce reflects -3 to 2, then
    // clamps, so 999 reads 255.
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " at " + std::to_string(c.x));
        lut->wrapMode = c.mode;
        EXPECT_FLOAT_EQ(lut->GetPixel(c.x, 0).a, c.expected / 255.f);
    }
}

TEST(Texture2D, EveryFormatKeepsWhatItStores) {
    // What each format gives back for one written colour: missing channels read as the
    // engines read them, packed formats round to their bit depth.
    const Color in(0.2f, 0.4f, 0.6f, 0.8f);
    const struct {
        TextureFormat format;
        int bytes;
        Color out;
        // About half a storage step: 1 / 510 for 8 bits, 1 / 62 for the 5-bit channels with 31
        // steps, 1 / 30 for 4 bits with 15 steps. Float formats must match exactly.
        float tolerance;
    } cases[] = {
        {TextureFormat::Alpha8, 1, {1, 1, 1, 0.8f}, 0.002f},
        {TextureFormat::R8, 1, {0.2f, 0, 0, 1}, 0.002f},
        {TextureFormat::R16, 2, {0.2f, 0, 0, 1}, 0.0001f},
        {TextureFormat::RG16, 2, {0.2f, 0.4f, 0, 1}, 0.002f},
        {TextureFormat::RGB24, 3, {0.2f, 0.4f, 0.6f, 1}, 0.002f},
        {TextureFormat::RGBA32, 4, in, 0.002f},
        {TextureFormat::ARGB32, 4, in, 0.002f},
        {TextureFormat::BGRA32, 4, in, 0.002f},
        {TextureFormat::RGB565, 2, {0.2f, 0.4f, 0.6f, 1}, 1 / 62.f},
        {TextureFormat::ARGB4444, 2, in, 1 / 30.f},
        {TextureFormat::RGBA4444, 2, in, 1 / 30.f},
        {TextureFormat::RFloat, 4, {0.2f, 0, 0, 1}, 0},
        {TextureFormat::RGBAFloat, 16, in, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        auto tex = Texture2D::Create(4, 2, c.format, false);
        // 4 x 2 texels without mipmaps, so the raw data is 8 times the bytes per texel.
        EXPECT_EQ(tex->GetRawTextureData().size(), 8u * c.bytes);
        tex->SetPixel(3, 1, in);
        Color got = tex->GetPixel(3, 1);
        EXPECT_NEAR(got.r, c.out.r, c.tolerance);
        EXPECT_NEAR(got.g, c.out.g, c.tolerance);
        EXPECT_NEAR(got.b, c.out.b, c.tolerance);
        EXPECT_NEAR(got.a, c.out.a, c.tolerance);
        // An unwritten texel reads differently from format to format, as missing channels get
        // fixed values, so a fresh texture of the same format supplies the expected colour.
        EXPECT_EQ(tex->GetPixel(0, 0), Texture2D::Create(1, 1, c.format)->GetPixel(0, 0)) << "a neighbour was written";
    }
    // ARGB32 lays alpha first, as content that reads raw bytes expects.
    auto argb = Texture2D::Create(1, 1, TextureFormat::ARGB32, false);
    argb->SetPixel(0, 0, Color(1, 0, 0, 0.5f));
    // Alpha 0.5 * 255 = 127.5 is rounded up to 128.
    EXPECT_EQ(argb->GetRawTextureData(), (std::vector<uint8_t>{128, 255, 0, 0}));
    // Float formats keep values outside 0 to 1.
    auto hdr = Texture2D::Create(1, 1, TextureFormat::RGBAFloat, false);
    hdr->SetPixel(0, 0, Color(4, -1, 0.5f, 2));
    EXPECT_EQ(hdr->GetPixel(0, 0), Color(4, -1, 0.5f, 2));
}

TEST(Texture2D, BlocksOfPixelsAndTheirRefusals) {
    Log::Capture capture;
    // Counts the captured lines that contain the text, so a test can require a message to appear
    // an exact number of times.
    auto mentions = [&](const std::string& part) {
        size_t n = 0;
        for (auto& line : capture->Lines()) n += line.text.find(part) != std::string::npos;
        return n;
    };
    auto tex = Texture2D::Create(4, 3, TextureFormat::RGBA32, false);
    std::vector<Color> block{Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 1)};
    // The colours fill the block row by row from its lowest row, so the third one lands at (1, 2).
    tex->SetPixels(1, 1, 2, 2, block);
    EXPECT_EQ(tex->GetPixel(1, 1), Color(1, 0, 0));
    EXPECT_EQ(tex->GetPixel(2, 1), Color(0, 1, 0));
    EXPECT_EQ(tex->GetPixel(1, 2), Color(0, 0, 1));
    EXPECT_EQ(tex->GetPixels(1, 1, 2, 2), block);
    EXPECT_EQ(tex->GetPixels().size(), 12u);

    // Refused: a block that leaves the texture, a wrong count; nothing changes.
    tex->SetPixels(3, 2, 2, 2, block);
    tex->SetPixels(std::vector<Color>(11, Color::white()));
    EXPECT_TRUE(tex->GetPixels(3, 0, 2, 1).empty());
    // One from the SetPixels at (3, 2) and one from the GetPixels at (3, 0), where 3 + 2 = 5
    // passes the width of 4.
    EXPECT_EQ(mentions("of a block outside the texture"), 2u);
    EXPECT_EQ(mentions("SetPixels was given 11 colours for a block of 12 pixels"), 1u);
    // This texel lies in the part of the refused block that does fit, so it shows that the block
    // was not clipped and partly written.
    EXPECT_EQ(tex->GetPixel(3, 2), Color(0, 0, 0, 0));

    // Bilinear reads between texel centres.
    auto ramp = Texture2D::Create(2, 1, TextureFormat::RGBAFloat, false);
    ramp->wrapMode = TextureWrapMode::Clamp;
    ramp->SetPixels({Color(0, 0, 0, 1), Color(1, 1, 1, 1)});
    EXPECT_FLOAT_EQ(ramp->GetPixelBilinear(0.5f, 0.5f).r, 0.5f);
    EXPECT_FLOAT_EQ(ramp->GetPixelBilinear(0.25f, 0.5f).r, 0.f);
    // Texel centres sit at half positions: 0.625 * 2 - 0.5 = 0.75 of the way from the first texel
    // to the second. In the same way 0.25 falls exactly on the first centre.
    EXPECT_FLOAT_EQ(ramp->GetPixelBilinear(0.625f, 0.5f).r, 0.75f);

    // After an upload that gives the pixels up, reads and writes are refused.
    ramp->Apply(false, true);
    EXPECT_FALSE(ramp->isReadable());
    EXPECT_EQ(ramp->GetPixel(0, 0), Color());
    EXPECT_EQ(mentions("GetPixel on a texture that is no longer readable"), 1u);
    EXPECT_EQ(ramp->applyCount(), 1);

    // Sizes stay within what a texture can be.
    auto huge = Texture2D::Create(1 << 20, 0, TextureFormat::Alpha8, true);
    EXPECT_EQ(huge->width(), Texture2D::kMaxSize);
    EXPECT_EQ(huge->height(), 1);
    // 16384 is 2 to the 14th, so halving down to 1 gives 14 + 1 = 15 levels. The height of 0 was
    // raised to 1.
    EXPECT_EQ(huge->mipmapCount(), 15);
    EXPECT_EQ(mentions("a width of 1048576 is above the largest of 16384"), 1u);
}
