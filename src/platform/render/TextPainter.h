// Labels (Text and RichLabel) drawn glyph by glyph from the fonts text layout measured them
// with. Internal to the software renderer.
#pragma once

#include "platform/engine/Math.h"
#include "platform/render/Composite.h"

namespace Engine {
class Graphic;
}

namespace Engine::render {

class TextPainter {
public:
    TextPainter();
    ~TextPainter();
    bool Handles(const Graphic& graphic) const;
    // Draws a label whose local rectangle is `rect`; answers the glyphs drawn.
    int Draw(Compositor& comp, const Graphic& graphic, Rect rect, const Affine& local, Color color);
    void Sweep();
};

}  // namespace Engine::render
