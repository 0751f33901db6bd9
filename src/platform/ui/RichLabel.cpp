/*
 * Turns markup into plain text, sizes, glyph boxes and link hits. Parsing happens on demand in
 * Markup() and is cached, while layout is worked out anew on each call from the current fields and
 * rect. The queries go through Markup(), so SetText only has to store the string.
 */
#include "platform/ui/RichLabel.h"

#include "platform/ui/RectTransformUtility.h"

namespace Engine {

void RichLabel::SetText(const std::string& markup) { text_ = markup; }

const TextMarkup& RichLabel::Markup() const {
    // parsed_ covers the first call, when both strings can be equal with nothing parsed yet.
    if (!parsed_ || parsedText_ != text_) {
        markup_ = TextLayout::Parse(text_, true);
        parsedText_ = text_;
        parsed_ = true;
    }
    return markup_;
}

std::string RichLabel::plainText() const { return TextLayout::EncodeUtf8(Markup().visible); }

const std::vector<RichLink>& RichLabel::links() const { return Markup().links; }

TextLayout::Settings RichLabel::LayoutSettings() const {
    TextLayout::Settings s;
    s.fontSize = fontSize;
    s.lineSpacing = lineSpacing;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    if (RectTransform* rt = rectTransform()) s.rect = rt->rect();
    return s;
}

std::vector<TextGlyph> RichLabel::LayoutGlyphs() const { return TextLayout::Layout(Markup(), LayoutSettings()); }

float RichLabel::preferredWidth() const { return TextLayout::PreferredSize(Markup(), LayoutSettings()).x; }

float RichLabel::preferredHeight() const { return TextLayout::PreferredSize(Markup(), LayoutSettings()).y; }

// Glyph boxes are laid out in the label's rect, hence the conversion to local coordinates. A point
// between boxes hits nothing.
int RichLabel::GetLinkIndexAt(Vector2 screenPoint, const Camera* cam) const {
    RectTransform* rt = rectTransform();
    if (!rt || Markup().links.empty()) return -1;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, cam, local)) return -1;
    for (const TextGlyph& g : LayoutGlyphs())
        if (g.link >= 0 && g.box.Contains(local)) return g.link;
    return -1;
}

// `link` keeps its old value when this returns false.
bool RichLabel::GetLinkAt(Vector2 screenPoint, const Camera* cam, RichLink& link) const {
    const int index = GetLinkIndexAt(screenPoint, cam);
    if (index < 0) return false;
    link = Markup().links[static_cast<size_t>(index)];
    return true;
}

}  // namespace Engine
