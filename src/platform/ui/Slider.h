// A slider: a value kept within minValue..maxValue (0..1 unless changed), optionally whole
// numbers, shown by the fill and handle rectangles, and set by pressing or dragging along it.
#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace Engine {

// Input arrives as a press or a drag and leaves as a value change. Pressing jumps straight to the
// pointer, and dragging repeats the same mapping for each event.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    // Writing `value` through reflection is silent, while the range and whole-number setters fire
    // the event if they alter the value.
    static void Reflect(TypeBuilder<Slider>& b) {
        b.Base<Selectable>()
            .Field("fillRect", &Slider::fillRect)
            .Field("handleRect", &Slider::handleRect)
            .Field("direction", &Slider::direction)
            .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
            .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
            .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
            .Property("value", &Slider::value, &Slider::SetValueWithoutNotify);
    }

    // Either rectangle may be unset. Its parent serves as the track for pointer input, the
    // handle's being tried first.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    // Changing this field alone redraws nothing; the next setter call does, even when the value
    // stays the same.
    Direction direction = Direction::LeftToRight;
    Event<float> onValueChanged;

    float minValue() const { return min_; }
    void SetMinValue(float v);
    float maxValue() const { return max_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool v);

    float value() const { return value_; }
    // Clamped (and rounded for whole numbers); fires onValueChanged when the value changes.
    void SetValue(float v);
    // Same clamping and redraw as SetValue, without the event.
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    // Takes 0..1 across the range, clamped; 0.25 of 10..20 sets 12.5, or 13 with whole numbers.
    void SetNormalizedValue(float v);

    // Brings the rectangles in line with fields that were set without a redraw.
    void Start() override { UpdateVisuals(); }
    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    // Asks for dragging without the threshold, so small movements count too.
    void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }

private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    // 0 is horizontal (x), 1 is vertical (y).
    int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

    float min_ = 0;
    float max_ = 1;
    bool whole_ = false;
    // In the units of the range, not normalised.
    float value_ = 0;
};

}  // namespace Engine
