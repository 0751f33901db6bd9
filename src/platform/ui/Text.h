// A plain UI label: a string with font, size, style, alignment and overflow settings. It is
// measured with its font (see TextLayout: the font it names, else DejaVu Sans); layout groups
// get its preferred size. Best fit shrinks the size, down to 10, until the text fits the rect.
#pragma once

#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/TextLayout.h"

namespace Engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Text : public Graphic, public ILayoutElement {
public:
    static void Reflect(TypeBuilder<Text>& b) {
        b.Base<Graphic>()
            .Property("text", &Text::text, &Text::SetText)
            .Field("font", &Text::font)
            .Field("fontSize", &Text::fontSize)
            .Field("fontStyle", &Text::fontStyle)
            .Field("alignment", &Text::alignment)
            .Field("lineSpacing", &Text::lineSpacing)
            .Field("supportRichText", &Text::supportRichText)
            .Field("horizontalOverflow", &Text::horizontalOverflow)
            .Field("verticalOverflow", &Text::verticalOverflow)
            .Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
    }

    const std::string& text() const { return text_; }
    void SetText(const std::string& t) { text_ = t; }

    std::string font = "Arial";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;

    // The size the text takes on one line per paragraph (what layout groups are told).
    float preferredWidth() const override;
    float preferredHeight() const override;

    // What layout, hit tests and drawing measure this label with.
    TextLayout::Settings LayoutSettings() const;

private:
    std::string text_;
};

}  // namespace Engine
