// Offsets of a rectangle's four edges in whole pixels: the padding of layout groups, the border
// of a sliced sprite. `horizontal` and `vertical` are the sums across each axis.
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;

    constexpr RectOffset() = default;
    constexpr RectOffset(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}

    constexpr int horizontal() const { return left + right; }
    constexpr int vertical() const { return top + bottom; }
    // The rectangle grown by the offsets (y grows upwards: bottom below, top above).
    constexpr Rect Add(Rect r) const {
        return {r.x - left, r.y - bottom, r.width + horizontal(), r.height + vertical()};
    }
    // The rectangle shrunk by the offsets.
    constexpr Rect Remove(Rect r) const {
        return {r.x + left, r.y + bottom, r.width - horizontal(), r.height - vertical()};
    }
    constexpr bool operator==(const RectOffset&) const = default;
};

// Stored in templates and scenes as a 4-vector (left, right, top, bottom).
template <>
struct FieldTraits<RectOffset> {
    static constexpr FieldKind kind = FieldKind::Vector4;
    static FieldValue To(const RectOffset& o) {
        return Vector4{static_cast<float>(o.left), static_cast<float>(o.right), static_cast<float>(o.top),
                       static_cast<float>(o.bottom)};
    }
    static bool From(const FieldValue& f, RectOffset& out) {
        const Vector4* v = f.As<Vector4>();
        if (!v) return false;
        out = {static_cast<int>(v->x), static_cast<int>(v->y), static_cast<int>(v->z), static_cast<int>(v->w)};
        return true;
    }
};

}  // namespace Engine
