/*
 * Maps a pointer position to a value in the range and shows the value through the fill and handle
 * anchors. Presses and drags go through UpdateDrag to SetNormalizedValue and on to Set, where
 * changes of value or range also end. Set clamps, stores, redraws and only then notifies, so
 * listeners see the finished state.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransformUtility.h"

namespace Engine {

float Slider::ClampValue(float v) const {
    // The two ends may come in either order, since std::clamp needs its lower bound first.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    float c = std::clamp(v, lo, hi);
    if (whole_) c = std::round(c);
    return c;
}

void Slider::Set(float v, bool notify) {
    // NaN keeps the current value; it would otherwise pass through the clamp and differ from
    // everything, itself included.
    const float c = std::isnan(v) ? value_ : ClampValue(v);
    if (c == value_) {
        UpdateVisuals();
        return;
    }
    value_ = c;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }

void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    min_ = v;
    // Clamps the old value into the new range, which fires the event if that moves it.
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool v) {
    whole_ = v;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (max_ == min_) return 0;
    // Also works for a range that runs down: from 20 to 10, value 15 gives -5 / -10 = 0.5.
    return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float v) { SetValue(min_ + (max_ - min_) * std::clamp(v, 0.f, 1.f)); }

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int a = axis();
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        // A reversed fill grows from the far end: 0.3 covers 0.7 to 1.
        if (reversed()) (a == 0 ? lo.x : lo.y) = 1 - n;
        else (a == 0 ? hi.x : hi.y) = n;
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        // Both anchors share this point along the axis, so the handle's length there comes from
        // its own size, not from the track.
        const float at = reversed() ? 1 - n : n;
        (a == 0 ? lo.x : lo.y) = at;
        (a == 0 ? hi.x : hi.y) = at;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // The track is the handle's (or fill's) parent rectangle, else the slider's own.
    RectTransform* track = nullptr;
    if (RectTransform* h = handleRect.Get()) track = dynamic_cast<RectTransform*>(h->parent());
    if (!track)
        if (RectTransform* f = fillRect.Get()) track = dynamic_cast<RectTransform*>(f->parent());
    if (!track) track = dynamic_cast<RectTransform*>(transform());
    if (!track) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(track, e.position, e.pressEventCamera(), local))
        return;
    const Rect r = track->rect();
    const float size = axis() == 0 ? r.width : r.height;
    if (size <= 0) return;
    // The rectangle's origin need not be its left or bottom edge, so the edge is subtracted first.
    float n = ((axis() == 0 ? local.x - r.x : local.y - r.y)) / size;
    n = std::clamp(n, 0.f, 1.f);
    SetNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button != PointerEventData::InputButton::Left || !IsActive() || !IsInteractable()) return;
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsActive() || !IsInteractable()) return;
    UpdateDrag(e);
}

}  // namespace Engine
