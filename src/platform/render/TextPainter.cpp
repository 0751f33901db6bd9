#include "platform/render/TextPainter.h"

#include "platform/ui/RichLabel.h"
#include "platform/ui/Text.h"

namespace Engine::render {

TextPainter::TextPainter() = default;
TextPainter::~TextPainter() = default;

bool TextPainter::Handles(const Graphic& graphic) const {
    return dynamic_cast<const Text*>(&graphic) || dynamic_cast<const RichLabel*>(&graphic);
}

int TextPainter::Draw(Compositor&, const Graphic&, Rect, const Affine&, Color) { return 0; }

void TextPainter::Sweep() {}

}  // namespace Engine::render
