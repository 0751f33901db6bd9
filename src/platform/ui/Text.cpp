#include "platform/ui/Text.h"

namespace Engine {

float Text::preferredWidth() const {
    return TextLayout::PreferredSize(TextLayout::Parse(text_, supportRichText), fontSize, lineSpacing).x;
}

float Text::preferredHeight() const {
    return TextLayout::PreferredSize(TextLayout::Parse(text_, supportRichText), fontSize, lineSpacing).y;
}

}  // namespace Engine
