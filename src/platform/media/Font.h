// A font: the bytes of a TrueType or OpenType file, shaped with HarfBuzz and drawn with
// FreeType. Text layout measures with it (advances, kerning and ligatures as shaping gives
// them, the font's own line height), and the software renderer draws the coverage masks it
// rasterises. Nothing is hinted, so advances and outlines scale exactly with the size and a
// label measures the same at every size up to rounding.
//
// Fonts come from bundles (a ".ttf" or ".otf" file) or from the system: DejaVu Sans is the
// default (see FontLibrary). Bytes that FreeType does not take as a scalable font with glyphs
// are refused with the reason; nothing of such a file is kept.
//
// Not thread-safe: fonts are measured and drawn on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"
#include "util/Result.h"

namespace Engine {

// One glyph of shaped text, in pixels at the size it was shaped for. `cluster` is the index of
// the first character of the text it stands for.
struct ShapedGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0;
    float advance = 0;
    float xOffset = 0;
    float yOffset = 0;
};

// A glyph's coverage (one byte a pixel, rows top-down, `stride` bytes apart: a multiple of 4, as
// compositors want) and where it sits: `left` pixels right of the pen and `top` pixels above the
// baseline for its first row.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int stride = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> coverage;
};

class Font : public Object {
public:
    // The largest pixel size glyphs are rasterised at; larger text is drawn scaled up from it.
    static constexpr int kMaxRasterSize = 512;

    // Use FromBytes or FromFile; public only for make_shared.
    Font();
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    static Tovela::Result<std::shared_ptr<Font>> FromBytes(std::vector<uint8_t> bytes, const std::string& name);
    static Tovela::Result<std::shared_ptr<Font>> FromFile(const std::string& path);

    // Line metrics in pixels for a size in pixels: ascent above and descent below the baseline
    // (both positive), and the distance from one baseline to the next.
    float ascent(float size) const { return ascent_ * size; }
    float descent(float size) const { return descent_ * size; }
    float lineHeight(float size) const { return lineHeight_ * size; }

    bool HasGlyph(char32_t c) const;
    // Shapes `count` characters of `text` from `first` (left to right, no bidirectional
    // reordering) and appends the glyphs to `out`; their clusters index into `text`.
    void Shape(std::u32string_view text, size_t first, size_t count, float size, std::vector<ShapedGlyph>& out) const;
    // The coverage of a glyph at a pixel size (at most kMaxRasterSize), made bolder or slanted
    // for a style the font has no face of its own for. Cached; null for an empty glyph (a blank)
    // or one the font cannot draw.
    const GlyphBitmap* Rasterize(uint32_t glyph, int pixelSize, bool embolden, bool slant);

    size_t cachedBytes() const { return cacheBytes_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float ascent_ = 0.8f, descent_ = 0.2f, lineHeight_ = 1.f;
    std::unordered_map<uint64_t, std::unique_ptr<GlyphBitmap>> cache_;
    size_t cacheBytes_ = 0;
};

}  // namespace Engine
