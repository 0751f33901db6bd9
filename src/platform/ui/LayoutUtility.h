// What an object reports to layout, combined over its layout elements (see ILayoutElement):
// the minimum size, the preferred size (never below the minimum) and the flexible share, per
// axis (0 horizontal, 1 vertical).
#pragma once

#include <functional>

#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

class LayoutUtility {
public:
    static float GetMinSize(const RectTransform* rect, int axis);
    static float GetPreferredSize(const RectTransform* rect, int axis);
    static float GetFlexibleSize(const RectTransform* rect, int axis);
    static float GetMinWidth(const RectTransform* rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform* rect) { return GetPreferredSize(rect, 0); }
    static float GetFlexibleWidth(const RectTransform* rect) { return GetFlexibleSize(rect, 0); }
    static float GetMinHeight(const RectTransform* rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform* rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleHeight(const RectTransform* rect) { return GetFlexibleSize(rect, 1); }

    // The value of the highest-priority element that has a say, else `fallback`.
    static float GetLayoutProperty(const RectTransform* rect, float (*property)(const ILayoutElement&),
                                   float fallback);
    // True when an enabled ILayoutIgnorer on the object asks to be left out.
    static bool IgnoresLayout(const RectTransform* rect);
};

}  // namespace Engine
