// A scrollbar: a handle of `size` (a fraction of the track) at `value` (0..1) along its track,
// the handle's parent rectangle. Dragging the handle moves the value with the pointer; pressing
// the track beside the handle pages one handle size towards the press. With `numberOfSteps` of
// 2 or more the value snaps to that many evenly spaced steps. A scroll view drives it and
// follows it.
#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace Engine {

class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    static void Reflect(TypeBuilder<Scrollbar>& b) {
        b.Base<Selectable>()
            .Field("handleRect", &Scrollbar::handleRect)
            .Field("direction", &Scrollbar::direction)
            .Property("value", &Scrollbar::value, &Scrollbar::SetValueWithoutNotify)
            .Property("size", &Scrollbar::size, &Scrollbar::SetSize)
            .Property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::SetNumberOfSteps);
    }

    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Kept within 0..1 (and on a step); fires onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float size() const { return size_; }
    void SetSize(float s);
    int numberOfSteps() const { return steps_; }
    void SetNumberOfSteps(int n);

    void Start() override { UpdateVisuals(); }
    void OnPointerDown(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

private:
    int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    float Snap(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    RectTransform* track() const;
    // Where the pointer is along the track, 0..1 of the room the handle moves in.
    bool PointerValue(const PointerEventData& e, float offset, float& out) const;

    float value_ = 0;
    float size_ = 0.2f;
    int steps_ = 0;
    float dragOffset_ = 0;  // pointer minus handle centre along the axis, in track units
};

}  // namespace Engine
