// What the UI event system hands to handlers: the hit of a raycast, and the state of one
// pointer (a mouse button or a finger) from its press to its release.
#pragma once

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Camera.h"

namespace Engine {

class EventSystem;
class GraphicRaycaster;

// One UI element under a screen point.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<GraphicRaycaster> module;
    Ref<Camera> eventCamera;   // null for an overlay canvas
    float distance = 0;        // from the camera along the ray; 0 on overlay canvases
    int depth = 0;             // draw order inside its root canvas; higher is on top
    int sortingOrder = 0;      // the effective sorting order of its canvas
    Vector3 worldPosition;     // where the ray meets the element's plane
    Vector3 worldNormal;
    Vector2 screenPosition;
    int index = 0;             // position in the sorted list of one raycast

    bool isValid() const { return gameObject.Get() != nullptr; }
};

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* system = nullptr) : eventSystem(system) {}
    virtual ~BaseEventData() = default;

    // A handler marks the event used so that later handlers may skip it.
    void Use() { used_ = true; }
    bool used() const { return used_; }
    void Reset() { used_ = false; }

    EventSystem* eventSystem;

private:
    bool used_ = false;
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    using BaseEventData::BaseEventData;

    int pointerId = -1;            // -1, -2, -3 for the mouse buttons; the finger id for touches
    InputButton button = InputButton::Left;
    Vector2 position;              // screen pixels
    Vector2 delta;                 // movement since the previous event of this pointer
    Vector2 pressPosition;
    float clickTime = 0;           // unscaled time of the last press
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;

    Ref<GameObject> pointerEnter;     // the element the pointer is over
    Ref<GameObject> pointerPress;     // the element that took the press
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress;  // the element hit at the press, handler or not
    Ref<GameObject> pointerDrag;
    Ref<GameObject> pointerClick;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera.Get(); }
    Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera.Get(); }
};

}  // namespace Engine
