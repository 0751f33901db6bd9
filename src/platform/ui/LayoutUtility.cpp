/*
 * Combines what the layout elements on one object report into a single number per property and
 * axis. The size getters each pass a small reader function to GetLayoutProperty, which applies the
 * priority rule over the live components. IgnoresLayout makes a similar scan for ignorers, and
 * layout groups use it to filter their children.
 */
#include "platform/ui/LayoutUtility.h"

#include <algorithm>
#include <climits>

#include "platform/engine/GameObject.h"

namespace Engine {

namespace {

// The layout interfaces are implemented by behaviours only; `enabled` needs no cast.
bool Live(const Component* c) { return !c->IsDestroyed() && c->enabled() && c->gameObject()->activeInHierarchy(); }

}  // namespace

float LayoutUtility::GetLayoutProperty(const RectTransform* rect, float (*property)(const ILayoutElement&),
                                       float fallback) {
    if (!rect) return 0;
    float result = fallback;
    // Starts at the bottom so that the first element with a say replaces the fallback, even with a
    // smaller value.
    int best = INT_MIN;
    for (auto& c : rect->gameObject()->components()) {
        if (c.get() == rect) continue;
        auto* e = dynamic_cast<const ILayoutElement*>(c.get());
        if (!e || !Live(c.get())) continue;
        const int priority = e->layoutPriority();
        if (priority < best) continue;
        const float v = property(*e);
        // Skipped before best is raised, so a high-priority element without a say does not block
        // lower ones: priority 1 with -1 and priority 0 with 40 and 60 give 60.
        if (v < 0) continue;
        if (priority > best) {
            result = v;
            best = priority;
        } else if (v > result) {
            result = v;
        }
    }
    return result;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0)
                     : GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    const float preferred = axis == 0 ? GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0)
                                      : GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0);
    // A minimum of 80 with a preferred size of 50 gives 80.
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0)
                     : GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0);
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    // A null rectangle counts as ignored, so a caller that filters on this skips it.
    if (!rect) return true;
    for (auto& c : rect->gameObject()->components()) {
        if (c.get() == rect) continue;
        auto* i = dynamic_cast<const ILayoutIgnorer*>(c.get());
        if (i && Live(c.get()) && i->ignoreLayout()) return true;
    }
    return false;
}

}  // namespace Engine
