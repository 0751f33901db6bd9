// The text metrics of the headless engine: there are no font files, so labels are laid out
// with fixed advances (half an em for narrow characters, a full em for East Asian wide ones and
// emoji), lines of fontSize x lineSpacing, greedy word wrap, and the label's alignment. It is
// enough to answer what the program asks of text: preferred sizes and which link lies under
// a point.
//
// Rich-text markup: <b> <i> <u> <s> <color=..> <size=..> are accepted and take no room;
// <link=id>text</link> (also <link="id">, and <a href=id>text</a>) marks a link. Anything else
// between angle brackets is shown as it stands.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Math.h"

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

// One laid-out character: its box in the label's local coordinates, and the link it belongs
// to (-1 for none).
struct TextGlyph {
    char32_t ch;
    int link;
    int line;
    Rect box;
};

struct TextMarkup {
    std::u32string visible;
    std::vector<int> linkOfChar;  // parallel to `visible`
    std::vector<RichLink> links;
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
    };

    static std::u32string DecodeUtf8(const std::string& text);
    static std::string EncodeUtf8(const std::u32string& text);
    // Splits markup into the visible characters and the links; with `rich` false the text is
    // taken literally.
    static TextMarkup Parse(const std::string& text, bool rich);

    static float Advance(char32_t c, int fontSize);
    static std::vector<TextGlyph> Layout(const TextMarkup& markup, const Settings& settings);
    // Width of the longest line and height of all lines, without wrapping.
    static Vector2 PreferredSize(const TextMarkup& markup, int fontSize, float lineSpacing);
};

}  // namespace Engine
