/*
 * Turns a point in the rectangle into a blend factor t, shifts it by the offset, and mixes the two
 * colours; Apply returns the input colour unchanged while the component is inactive.
 */
#include "platform/ui/UIGradient.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Color UIGradient::Evaluate(Vector2 p) const {
    float t = 0;
    switch (direction) {
        case Direction::Horizontal: t = p.x; break;
        case Direction::Vertical: t = 1 - p.y; break;
        case Direction::Angle: {
            const float r = angle * Mathf::Deg2Rad;
            const Vector2 d{std::cos(r), std::sin(r)};
            // Projected on the direction and spread over the rectangle's extent along it.
            const float extent = std::fabs(d.x) + std::fabs(d.y);
            // At 45 degrees the corner (1, 1) gives 0.707 / 1.414 + 0.5 = 1, and (0, 0) gives 0.
            t = extent > 0 ? ((p.x - 0.5f) * d.x + (p.y - 0.5f) * d.y) / extent + 0.5f : 0.5f;
            break;
        }
    }
    t = std::clamp(t - offset * 0.5f, 0.f, 1.f);
    return Color::Lerp(color1, color2, t);
}

Color UIGradient::Apply(Color c, Vector2 p) const {
    if (!isActiveAndEnabled()) return c;
    const Color g = Evaluate(p);
    return {c.r * g.r, c.g * g.g, c.b * g.b, c.a * g.a};
}

}  // namespace Engine
