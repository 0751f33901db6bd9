// Text layout: where each character of a label goes, so that preferred sizes, link hit tests
// and the drawn text agree.
//
// Labels are measured with their font (FontLibrary: the font the label names, else DejaVu
// Sans): advances come from shaping the text with HarfBuzz (kerning, ligatures), a line is the
// font's line height times the label's line spacing, and characters the font lacks are taken
// from the default font. Only when no font is on the machine at all does layout fall back to
// fixed metrics: half an em for narrow characters, a full em for East Asian wide ones and
// emoji, lines of fontSize x lineSpacing.
//
// Lines break at newlines and, when wrapping, greedily at the last blank (or beside a wide
// character); a word longer than the line breaks where it overflows; blanks at a line end hang
// outside it. Alignment places lines in the label's rect; vertical truncation drops the lines
// that do not fit. Best fit shrinks (or grows) the font size within its range until the text
// fits the rect.
//
// Rich-text markup: <b> <i> <u> <s> <color=..> <size=..> set bold, italic, underline, strike,
// colour (#rgb, #rrggbb, #rrggbbaa or a colour name) and size in pixels; they nest, and a closing
// tag ends the innermost one of its kind. <link=id>text</link> (also <link="id">, and
// <a href=id>text</a>) marks a link. Anything else between angle brackets is shown as it stands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/media/FontLibrary.h"

namespace Engine {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct RichLink {
    std::string id;
    std::string text;  // the visible text between the link tags
    bool operator==(const RichLink&) const = default;
};

// What the markup says about a stretch of text. A size of 0 is the label's own.
struct TextStyle {
    float size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hasColor = false;
    Color color;
    bool operator==(const TextStyle&) const = default;
};

// One laid-out character: its box in the label's local coordinates (the line's full height),
// and the link it belongs to (-1 for none).
struct TextGlyph {
    char32_t ch;
    int link;
    int line;
    Rect box;
};

struct TextMarkup {
    std::u32string visible;
    std::vector<int> linkOfChar;        // parallel to `visible`
    std::vector<RichLink> links;
    std::vector<uint16_t> styleOfChar;  // parallel to `visible`, into `styles`
    std::vector<TextStyle> styles{TextStyle{}};
};

// A glyph to draw: the pen position on the baseline in label-local coordinates, the face it
// comes from (into TextArrangement::faces), the markup style of its characters and its size.
struct PlacedGlyph {
    uint32_t glyph;
    int face;
    int style;
    float size;
    Vector2 origin;
};

// An underline or strike-through bar, in label-local coordinates.
struct TextDecoration {
    Rect box;
    int style;
};

struct TextArrangement {
    std::vector<TextGlyph> chars;
    std::vector<PlacedGlyph> glyphs;  // empty without a font
    std::vector<FontFace> faces;
    std::vector<TextDecoration> decorations;
    int fontSize = 0;                 // the size laid out at (best fit may change it)
    int lineCount = 0;                // lines shown
    bool measuredWithFont = false;
};

class TextLayout {
public:
    struct Settings {
        int fontSize = 14;
        float lineSpacing = 1;
        TextAnchor alignment = TextAnchor::UpperLeft;
        HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
        VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
        Rect rect;  // the label's rect
        std::string font;  // a name for FontLibrary; empty: the default family
        bool bold = false;
        bool italic = false;
        bool bestFit = false;
        int minSize = 10;
        int maxSize = 40;
    };

    static std::u32string DecodeUtf8(const std::string& text);
    static std::string EncodeUtf8(const std::u32string& text);
    // Splits markup into the visible characters, their styles and the links; with `rich` false
    // the text is taken literally.
    static TextMarkup Parse(const std::string& text, bool rich);

    // The advance of the fixed metrics, used when no font is present.
    static float Advance(char32_t c, int fontSize);
    // Everything about the laid-out text: character boxes, glyphs and bars to draw.
    static TextArrangement Arrange(const TextMarkup& markup, const Settings& settings);
    static std::vector<TextGlyph> Layout(const TextMarkup& markup, const Settings& settings) {
        return Arrange(markup, settings).chars;
    }
    // Width of the longest line and height of all lines, without wrapping.
    static Vector2 PreferredSize(const TextMarkup& markup, const Settings& settings);
    static Vector2 PreferredSize(const TextMarkup& markup, int fontSize, float lineSpacing);
};

}  // namespace Engine
