/*
 * Turns font file bytes into line metrics, shaped glyph runs and coverage masks. FromFile passes a
 * file's bytes to FromBytes, which opens them with both FreeType and HarfBuzz and fails unless
 * both are ready. The glyph ids Shape appends are the ones Rasterize takes, since both libraries
 * open face 0 of the same bytes. Shape and Rasterize work through shared state in Impl (one
 * shaping buffer, one current size, one glyph slot), so calls on a font must not overlap, even
 * though Shape is const.
 */
#include "platform/media/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace Engine {

struct Font::Impl {
    std::vector<uint8_t> bytes;  // FreeType and HarfBuzz read the file in place
    // One library per font: fonts outlive any order of static destruction this way, and a font
    // is never shared between threads.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    hb_buffer_t* buffer = nullptr;
    float unitsPerEm = 1000;
    // The pixel size last given to FreeType. Rasterize clamps sizes to at least 1, so 0 matches no
    // request and the first glyph sets a size.
    int sizeSet = 0;

    // Users go before what they use: the face before its library, because FT_Done_FreeType also
    // destroys faces still open. `bytes` is freed after this body has run, so it outlives both
    // libraries' views of it. The null checks let a half-built Impl from a failed FromBytes be
    // destroyed.
    ~Impl() {
        if (buffer) hb_buffer_destroy(buffer);
        if (hbFont) hb_font_destroy(hbFont);
        if (hbFace) hb_face_destroy(hbFace);
        if (blob) hb_blob_destroy(blob);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

Tovela::Result<std::shared_ptr<Font>> Font::FromBytes(std::vector<uint8_t> bytes, const std::string& name) {
    using R = Tovela::Result<std::shared_ptr<Font>>;
    if (bytes.empty()) return R::Fail("the font file is empty");
    auto font = std::make_shared<Font>();
    Impl& d = *font->impl_;
    // The bytes reach their final home before a library sees them. Both keep pointers into this
    // vector, so it must not be resized or replaced afterwards.
    d.bytes = std::move(bytes);
    if (FT_Init_FreeType(&d.library) != 0) return R::Fail("the font library cannot start");
    if (FT_New_Memory_Face(d.library, d.bytes.data(), static_cast<FT_Long>(d.bytes.size()), 0, &d.face) != 0)
        return R::Fail("not a font FreeType reads (TrueType or OpenType)");
    const FT_Face f = d.face;
    if (!FT_IS_SCALABLE(f)) return R::Fail("a bitmap font; only scalable outline fonts are drawn");
    if (f->num_glyphs <= 0) return R::Fail("the font has no glyphs");
    // Metrics and advances are divided by this value, so zero must not get past here.
    if (f->units_per_EM < 16 || f->units_per_EM > 16384)
        return R::Fail("the font's em of " + std::to_string(f->units_per_EM) + " units is outside 16 to 16384");

    d.unitsPerEm = static_cast<float>(f->units_per_EM);
    // A font's own vertical metrics may be missing or absurd; keep them within what text can use.
    const float em = d.unitsPerEm;
    float ascent = std::clamp(static_cast<float>(f->ascender) / em, 0.f, 4.f);
    // FreeType gives the descender as negative below the baseline, hence the sign change. With an
    // em of 1000, an ascender of 900 and a descender of -250 become 0.9 and 0.25.
    float descent = std::clamp(-static_cast<float>(f->descender) / em, 0.f, 4.f);
    if (ascent + descent < 0.2f) {
        ascent = 0.8f;
        descent = 0.2f;
    }
    float line = static_cast<float>(f->height) / em;
    // Lines closer than ascent plus descent would overlap. With 0.9 and 0.25, a height of 1000 in
    // an em of 1000 gives 1.0 and is raised to 1.15.
    if (!(line >= ascent + descent) || line > 8.f) line = ascent + descent;
    font->ascent_ = ascent;
    font->descent_ = descent;
    font->lineHeight_ = line;

    // The blob borrows `bytes` without copying and has no destroy callback, so ownership stays
    // with Impl.
    d.blob = hb_blob_create(reinterpret_cast<const char*>(d.bytes.data()), static_cast<unsigned>(d.bytes.size()),
                            HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    d.hbFace = hb_face_create(d.blob, 0);
    d.hbFont = hb_font_create(d.hbFace);
    // Scaling to the em makes HarfBuzz answer in font units. One hbFont then serves every text
    // size, and Shape converts to pixels.
    hb_font_set_scale(d.hbFont, f->units_per_EM, f->units_per_EM);
    d.buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(d.buffer)) return R::Fail("out of memory for shaping");
    font->SetName(name);
    return font;
}

Tovela::Result<std::shared_ptr<Font>> Font::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Tovela::Result<std::shared_ptr<Font>>::Fail(path + " cannot be read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "fonts/Title.ttf" is named "Title". Without a slash, npos + 1 wraps to 0 and the name starts
    // from the whole path.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    auto font = FromBytes(std::move(bytes), name);
    if (!font) return Tovela::Result<std::shared_ptr<Font>>::Fail(path + ": " + font.error());
    return font;
}

// FreeType answers index 0, the missing-glyph slot, for a character the font does not map.
bool Font::HasGlyph(char32_t c) const { return FT_Get_Char_Index(impl_->face, c) != 0; }

void Font::Shape(std::u32string_view text, size_t first, size_t count, float size, std::vector<ShapedGlyph>& out) const {
    if (count == 0 || first + count > text.size()) return;
    Impl& d = *impl_;
    hb_buffer_clear_contents(d.buffer);
    // HarfBuzz gets the whole text and a range within it, so it sees the neighbouring characters
    // as context and numbers clusters from the start of `text`: three characters from index 5 have
    // clusters within 5 to 7.
    hb_buffer_add_utf32(d.buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                        static_cast<unsigned>(first), static_cast<int>(count));
    hb_buffer_guess_segment_properties(d.buffer);
    // Replaces the guessed direction, which would be right to left for a script such as Hebrew.
    // The guessed script and language stay.
    hb_buffer_set_direction(d.buffer, HB_DIRECTION_LTR);
    hb_shape(d.hbFont, d.buffer, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(d.buffer, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(d.buffer, nullptr);
    // An advance of 1024 units in an em of 2048 at size 20 becomes 10 pixels.
    const float scale = size / d.unitsPerEm;
    out.reserve(out.size() + n);
    for (unsigned i = 0; i < n; ++i)
        out.push_back({info[i].codepoint, info[i].cluster, static_cast<float>(pos[i].x_advance) * scale,
                       static_cast<float>(pos[i].x_offset) * scale, static_cast<float>(pos[i].y_offset) * scale});
}

const GlyphBitmap* Font::Rasterize(uint32_t glyph, int pixelSize, bool embolden, bool slant) {
    pixelSize = std::clamp(pixelSize, 1, kMaxRasterSize);
    // Glyph id in bits 0 to 31, size from bit 32, bold in bit 48, slant in bit 49. The clamp above
    // keeps the size far below 16 bits, so the fields cannot overlap.
    const uint64_t key = static_cast<uint64_t>(glyph) | static_cast<uint64_t>(pixelSize) << 32 |
                         static_cast<uint64_t>(embolden) << 48 | static_cast<uint64_t>(slant) << 49;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
    // A bounded cache: dropping everything now and then costs a few rasterisations and keeps a
    // run that shows every size of a big font from growing without end.
    if (cacheBytes_ > (32u << 20)) {
        cache_.clear();
        cacheBytes_ = 0;
    }

    Impl& d = *impl_;
    std::unique_ptr<GlyphBitmap> bitmap;
    // Each exit after a cache miss goes through here, so a failure or a blank is cached as null
    // and not tried again. The 64 bytes added per entry make null entries count towards the limit
    // too.
    auto keep = [&]() -> const GlyphBitmap* {
        const GlyphBitmap* p = bitmap.get();
        cacheBytes_ += 64 + (p ? p->coverage.size() : 0);
        cache_.emplace(key, std::move(bitmap));
        return p;
    };
    if (d.sizeSet != pixelSize) {
        if (FT_Set_Pixel_Sizes(d.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return keep();
        d.sizeSet = pixelSize;
    }
    if (FT_Load_Glyph(d.face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return keep();
    FT_GlyphSlot slot = d.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return keep();
    // Outline units are 1/64 pixel, so at 48 pixels the strength is 48 * 64 / 24 = 128, or 2
    // pixels. Only the width grows; the advances from Shape do not change.
    if (embolden) FT_Outline_EmboldenXY(&slot->outline, pixelSize * 64 / 24, 0);
    if (slant) {
        // Matrix entries are 16.16 fixed point: 0x366A / 65536 is about 0.21, so a point 100 units
        // above the baseline moves about 21 to the right while the baseline stays put.
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
        FT_Outline_Transform(&slot->outline, &shear);
    }
    // An outline far larger than its em (a damaged or hostile font) is not drawn.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Eight ems plus 64 pixels, in 1/64 pixel: at 16 pixels that is 8192 + 4096 = 12288, or 192
    // pixels. The check comes before rendering, which would allocate the bitmap.
    const long limit = static_cast<long>(pixelSize) * 64 * 8 + 64 * 64;
    if (box.xMax - box.xMin > limit || box.yMax - box.yMin > limit || std::labs(box.xMin) > limit ||
        std::labs(box.yMax) > limit)
        return keep();
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return keep();
    const FT_Bitmap& b = slot->bitmap;
    if (b.width == 0 || b.rows == 0 || b.pixel_mode != FT_PIXEL_MODE_GRAY) return keep();

    bitmap = std::make_unique<GlyphBitmap>();
    bitmap->width = static_cast<int>(b.width);
    bitmap->height = static_cast<int>(b.rows);
    bitmap->left = slot->bitmap_left;
    bitmap->top = slot->bitmap_top;
    // Rounds up to a multiple of 4, so a width of 13 gets a stride of 16. The copy below writes
    // only the width, leaving the padding zero.
    bitmap->stride = static_cast<int>((b.width + 3) & ~3u);
    bitmap->coverage.assign(static_cast<size_t>(bitmap->stride) * b.rows, 0);
    for (unsigned row = 0; row < b.rows; ++row) {
        const unsigned char* src = b.pitch >= 0 ? b.buffer + static_cast<ptrdiff_t>(row) * b.pitch
                                                : b.buffer + static_cast<ptrdiff_t>(b.rows - 1 - row) * -b.pitch;
        std::copy(src, src + b.width, bitmap->coverage.begin() + static_cast<ptrdiff_t>(row) * bitmap->stride);
    }
    return keep();
}

}  // namespace Engine
