// The UI event system: each frame it takes the injected pointer input (see Input), finds the
// top-most UI element under each pointer and sends it the pointer events, the way the engines'
// standalone input module does:
//
//   press      pointer enter (touches), pointer down to the nearest handler up the hierarchy,
//              potential drag to the nearest drag handler
//   move       exit and enter along the hierarchy as the element under the pointer changes;
//              begin drag once the pointer has moved `pixelDragThreshold` pixels, then drag
//   release    pointer up to the element that took the press; click when the click handler
//              under the pointer is the one found at the press and no other element took
//              over the press by dragging; drop, end drag; pointer exit (touches)
//
// "Top-most" is the order of GraphicRaycaster results: overlay canvases above camera
// canvases, then a higher canvas sorting order, then (inside one root canvas) later in draw
// order, nearer, and finally the later root canvas in the hierarchy.
//
// Elements destroyed between events receive nothing. Only the most recently enabled event
// system processes input.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Input.h"
#include "platform/ui/PointerEventData.h"

namespace Engine {

class EventSystem : public Behaviour {
public:
    static void Reflect(TypeBuilder<EventSystem>& b) {
        b.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
    }

    int pixelDragThreshold = 10;

    static EventSystem* current();

    // Every UI element under the pointer, top-most first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // True while the pointer (-1 the mouse; a finger id while that finger is down) is over a
    // UI element.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The state of a pointer the system has seen, or null.
    const PointerEventData* GetPointerEventData(int pointerId) const;

    // Handles one pointer action at once, outside the frame's injected input.
    void ProcessPointer(const PointerInput& input);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    PointerEventData& Data(int pointerId);
    void Raycast(PointerEventData& data);
    void ProcessPress(PointerEventData& data);
    void ProcessRelease(PointerEventData& data);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget);
    void ClearPointers();

    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    Vector2 mousePosition_;
};

}  // namespace Engine
