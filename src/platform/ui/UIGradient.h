// A gradient over a graphic: two colours blended across its rectangle, horizontally, vertically
// or along any angle, multiplied into the graphic's own colour per vertex by whatever draws it.
// `offset` moves the blend's middle (-1 .. 1), so a highlight can sweep across with a tween.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class UIGradient : public Behaviour {
public:
    enum class Direction { Horizontal = 0, Vertical = 1, Angle = 2 };

    static void Reflect(TypeBuilder<UIGradient>& b) {
        b.Field("direction", &UIGradient::direction)
            .Field("color1", &UIGradient::color1)
            .Field("color2", &UIGradient::color2)
            .Field("angle", &UIGradient::angle)
            .Field("offset", &UIGradient::offset);
    }

    Direction direction = Direction::Vertical;
    // color1 at the left / top (the angle's start), color2 at the right / bottom.
    Color color1 = Color::white();
    Color color2 = Color::black();
    float angle = 0;  // degrees, for Direction::Angle: 0 runs left to right, 90 bottom to top
    float offset = 0;

    // The blend at a point of the graphic's rectangle, in normalised rectangle coordinates
    // (0, 0 the lower-left corner, 1, 1 the upper-right).
    Color Evaluate(Vector2 normalized) const;
    // The colour a vertex of the graphic gets: its own colour times the blend there.
    Color Apply(Color vertexColor, Vector2 normalized) const;
};

}  // namespace Engine
