/*
 * Gathers a label's fields into layout settings and measures its preferred size with them. Each
 * size query parses and measures the text anew; nothing is cached.
 */
#include "platform/ui/Text.h"

#include <algorithm>

namespace Engine {

TextLayout::Settings Text::LayoutSettings() const {
    TextLayout::Settings s;
    s.fontSize = fontSize;
    s.lineSpacing = lineSpacing;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.font = font;
    s.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    s.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    s.bestFit = resizeTextForBestFit;
    // Keeps the lower bound from passing the upper: at font size 8 both are 8.
    s.minSize = std::min(10, fontSize);
    s.maxSize = fontSize;
    // Without a rectangle transform the settings keep their default rectangle.
    if (RectTransform* rt = rectTransform()) s.rect = rt->rect();
    return s;
}

float Text::preferredWidth() const {
    return TextLayout::PreferredSize(TextLayout::Parse(text_, supportRichText), LayoutSettings()).x;
}

float Text::preferredHeight() const {
    return TextLayout::PreferredSize(TextLayout::Parse(text_, supportRichText), LayoutSettings()).y;
}

}  // namespace Engine
