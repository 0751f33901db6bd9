/*
 * Turns presses and drags into a value and draws that value as the handle's anchors. Pointer
 * positions pass through PointerValue to SetValue, and value changes meet in Set, which snaps,
 * redraws and then notifies. OnDrag relies on the offset that OnBeginDrag leaves in dragOffset_.
 */
#include "platform/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransformUtility.h"

namespace Engine {

RectTransform* Scrollbar::track() const {
    RectTransform* h = handleRect.Get();
    return h ? dynamic_cast<RectTransform*>(h->parent()) : nullptr;
}

float Scrollbar::Snap(float v) const {
    v = std::clamp(v, 0.f, 1.f);
    // With 5 steps, 0.3 * 4 = 1.2 rounds to 1 and gives 0.25. The test for more than one step also
    // keeps the divisor above zero.
    if (steps_ > 1) v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
    return v;
}

void Scrollbar::Set(float v, bool notify) {
    v = Snap(v);
    // Compared after snapping, so a drag that stays on one step fires nothing.
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    // Stored and drawn before the event, so listeners see the new state.
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::SetSize(float s) {
    size_ = std::clamp(s, 0.f, 1.f);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
    steps_ = std::max(0, n);
    Set(value_, true);
}

void Scrollbar::UpdateVisuals() {
    RectTransform* h = handleRect.Get();
    if (!h) return;
    const int a = axis();
    const float movable = 1 - size_;
    // Value 0.5 with size 0.2 puts the handle at 0.4 to 0.6 of the track.
    float lo = value_ * movable;
    if (reversed()) lo = movable - lo;
    Vector2 mn{0, 0}, mx{1, 1};
    if (a == 0) {
        mn.x = lo;
        mx.x = lo + size_;
    } else {
        mn.y = lo;
        mx.y = lo + size_;
    }
    h->SetAnchorMin(mn);
    h->SetAnchorMax(mx);
}

bool Scrollbar::PointerValue(const PointerEventData& e, float offset, float& out) const {
    RectTransform* t = track();
    if (!t) return false;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(t, e.position, e.pressEventCamera(), local)) return false;
    const Rect r = t->rect();
    const int a = axis();
    const float length = a == 0 ? r.width : r.height;
    const float room = length * (1 - size_);
    // A handle that fills the track has nowhere to go, and the division below needs a positive
    // room.
    if (room <= 0) return false;
    const float centre = (a == 0 ? local.x - r.x : local.y - r.y) - offset;
    // On a 200 long track with size 0.2 the room is 160, so a centre at 100 gives (100 - 20) / 160
    // = 0.5.
    float v = (centre - size_ * length / 2) / room;
    if (reversed()) v = 1 - v;
    out = v;
    return true;
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsActive() || !IsInteractable()) return;
    RectTransform* h = handleRect.Get();
    if (!h || RectTransformUtility::RectangleContainsScreenPoint(h, e.position, e.pressEventCamera())) return;
    // Beside the handle: one page towards the press.
    float target;
    if (!PointerValue(e, 0, target)) return;
    const float page = size_ > 0 ? size_ : 0.1f;
    // Stops at the press: from 0.2 with page 0.2, a target of 0.9 gives 0.4 but 0.3 gives 0.3.
    SetValue(target > value_ ? std::min(target, value_ + page) : std::max(target, value_ - page));
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
    // Stays 0 when the press missed the handle, whose centre then goes to the pointer.
    dragOffset_ = 0;
    RectTransform* h = handleRect.Get();
    RectTransform* t = track();
    if (!h || !t || !RectTransformUtility::RectangleContainsScreenPoint(h, e.pressPosition, e.pressEventCamera())) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(t, e.pressPosition, e.pressEventCamera(), local)) return;
    const auto corners = h->GetWorldCorners();
    const Vector3 centreWorld = (corners[0] + corners[2]) * 0.5f;
    const Vector3 centre = t->InverseTransformPoint(centreWorld);
    dragOffset_ = axis() == 0 ? local.x - centre.x : local.y - centre.y;
}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (!IsActive() || !IsInteractable()) return;
    float v;
    if (PointerValue(e, dragOffset_, v)) SetValue(v);
}

}  // namespace Engine
