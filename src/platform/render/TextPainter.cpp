/*
 * Draws a label by arranging its text anew on each call, then stamping the glyph bitmaps onto the
 * compositor as colour masks and filling the decoration boxes over them. Text is parsed here while
 * RichLabel supplies its own markup; from there both take the same path.
 */
#include "platform/render/TextPainter.h"

#include <cmath>

#include "platform/media/Font.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

namespace Engine::render {

TextPainter::TextPainter() = default;
TextPainter::~TextPainter() = default;

bool TextPainter::Handles(const Graphic& graphic) const {
    return dynamic_cast<const Text*>(&graphic) || dynamic_cast<const RichLabel*>(&graphic);
}

int TextPainter::Draw(Compositor& comp, const Graphic& graphic, Rect, const Affine& local, Color color) {
    TextArrangement arranged;
    const TextMarkup* markup = nullptr;
    TextMarkup parsed;
    if (const auto* text = dynamic_cast<const Text*>(&graphic)) {
        if (text->text().empty()) return 0;
        parsed = TextLayout::Parse(text->text(), text->supportRichText);
        markup = &parsed;
        arranged = TextLayout::Arrange(parsed, text->LayoutSettings());
    } else if (const auto* rich = dynamic_cast<const RichLabel*>(&graphic)) {
        if (rich->text().empty()) return 0;
        markup = &rich->Markup();
        arranged = TextLayout::Arrange(*markup, rich->LayoutSettings());
    } else {
        return 0;
    }
    // Without a font the text was measured with fixed metrics and there is nothing to draw.
    if (!arranged.measuredWithFont) return 0;

    // Glyphs are rasterised at the size they show on the frame, so scaled canvases stay sharp.
    const double scale = std::hypot(local.c, local.d);
    auto colorOf = [&](int style) {
        // A negative style becomes a huge size_t, so it falls back to style 0 just like an index
        // past the end. The list must hold at least one style.
        const TextStyle& st = markup->styles[static_cast<size_t>(style) < markup->styles.size() ? style : 0];
        if (!st.hasColor) return color;
        Color c = st.color;
        // Markup replaces the label's colour but not its fading: alpha 0.5 in the markup under a
        // label alpha of 0.5 draws at 0.25.
        c.a *= color.a;
        return c;
    };
    int drawn = 0;
    for (const PlacedGlyph& g : arranged.glyphs) {
        if (g.face < 0 || static_cast<size_t>(g.face) >= arranged.faces.size()) continue;
        const FontFace& face = arranged.faces[static_cast<size_t>(g.face)];
        // Size 20 at scale 1.5 asks for a 30 pixel glyph; a product below 0.5 rounds to 0 and is
        // skipped.
        const int pixels = static_cast<int>(std::lround(g.size * scale));
        if (pixels <= 0) continue;
        const GlyphBitmap* bitmap = face.font->Rasterize(g.glyph, pixels, face.embolden, face.slant);
        if (!bitmap) continue;
        const Vector2 pen = local.Apply(g.origin);
        const int x = static_cast<int>(std::lround(pen.x)) + bitmap->left;
        // Frame rows count downwards, so the bitmap's rise above the pen is subtracted.
        const int y = static_cast<int>(std::lround(pen.y)) - bitmap->top;
        comp.Mask(bitmap->coverage.data(), bitmap->width, bitmap->height, bitmap->stride, x, y, colorOf(g.style));
        ++drawn;
    }
    for (const TextDecoration& d : arranged.decorations) {
        // Stretches the unit square over the box, so local carries scaling and rotation into the
        // fill.
        Affine unit{d.box.width, 0, 0, d.box.height, d.box.x, d.box.y};
        comp.Solid(local * unit, colorOf(d.style));
    }
    return drawn;
}

void TextPainter::Sweep() {}

}  // namespace Engine::render
