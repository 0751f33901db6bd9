// A rich-text label: markup with styles and links (see TextLayout for the tags), a colour, and
// a hit test that tells which link lies under a screen point. Links keep their id and their
// visible text, in the order they appear.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/TextLayout.h"

namespace Engine {

class RichLabel : public Graphic, public ILayoutElement {
public:
    static void Reflect(TypeBuilder<RichLabel>& b) {
        b.Base<Graphic>()
            .Property("text", &RichLabel::text, &RichLabel::SetText)
            .Field("fontSize", &RichLabel::fontSize)
            .Field("alignment", &RichLabel::alignment)
            .Field("lineSpacing", &RichLabel::lineSpacing)
            .Field("horizontalOverflow", &RichLabel::horizontalOverflow)
            .Field("verticalOverflow", &RichLabel::verticalOverflow);
    }

    const std::string& text() const { return text_; }
    void SetText(const std::string& markup);

    int fontSize = 24;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;

    // The size the visible text takes on one line per paragraph (what layout groups are told).
    float preferredWidth() const override;
    float preferredHeight() const override;

    // The text without markup.
    std::string plainText() const;
    const std::vector<RichLink>& links() const;

    // The index of the link under the screen point (seen through `cam`; null for an overlay
    // canvas), or -1.
    int GetLinkIndexAt(Vector2 screenPoint, const Camera* cam) const;
    // Copies the link under the point into `link`; false when there is none.
    bool GetLinkAt(Vector2 screenPoint, const Camera* cam, RichLink& link) const;
    // The laid-out characters in local coordinates (for tests and tools).
    std::vector<TextGlyph> LayoutGlyphs() const;
    // What layout, hit tests and drawing measure this label with (the default font).
    TextLayout::Settings LayoutSettings() const;
    const TextMarkup& Markup() const;

private:

    std::string text_;
    mutable std::string parsedText_;
    mutable bool parsed_ = false;
    mutable TextMarkup markup_;
};

}  // namespace Engine
