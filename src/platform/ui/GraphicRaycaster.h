// Finds the graphics of one canvas under a screen point. A canvas takes part in pointer events
// only when it carries an enabled GraphicRaycaster (a nested canvas needs its own); graphics
// count when they are active, enabled, marked `raycastTarget`, not under a canvas group that
// lets rays through, facing the viewer and contain the point. Results carry the draw order the event system sorts by.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/PointerEventData.h"

namespace Engine {

class Camera;
class Canvas;

class GraphicRaycaster : public Behaviour {
public:
    static void Reflect(TypeBuilder<GraphicRaycaster>& b) {
        b.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
    }

    bool ignoreReversedGraphics = true;

    Canvas* canvas() const;
    Camera* eventCamera() const;
    // Appends the hits of this canvas (unsorted).
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

    static const std::vector<GraphicRaycaster*>& allRaycasters();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
