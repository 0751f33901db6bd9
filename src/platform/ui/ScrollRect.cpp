/*
 * Moves a content rect within a view by drag, inertia, spring and scrollbar, and reports the
 * changes. Pointer events set the position during a drag; LateUpdate lets the content coast or
 * spring back, tracks velocity and, when position or bounds differ from the last report, updates
 * the bars and fires onValueChanged. Both work from viewBounds_ and contentBounds_, held in the
 * view's local space, so UpdateBounds has to run after the content moves or resizes and before an
 * offset is calculated.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransformUtility.h"

namespace Engine {

namespace {

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Min(const Rect& r, int axis) { return axis == 0 ? r.xMin() : r.yMin(); }
float Max(const Rect& r, int axis) { return axis == 0 ? r.xMax() : r.yMax(); }
float Size(const Rect& r, int axis) { return axis == 0 ? r.width : r.height; }

// A critically damped spring towards `target`: settles in about `smoothTime` seconds without
// overshooting; `velocity` carries over between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * deltaTime;
    // A polynomial approximation of exp(-x). With smoothTime 0.1, a step of 0.02 and 100 to go
    // from rest, omega is 20, x is 0.4 and decay about 0.67, so the distance falls to about 93.8
    // with a velocity near -536.
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = deltaTime > 0 ? (output - target) / deltaTime : 0;
    }
    return output;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewRect();
    RectTransform* c = content.Get();
    if (!view) return;
    viewBounds_ = view->rect();
    if (!c) {
        contentBounds_ = Rect();
        return;
    }
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    // Going through world space makes the content's scale and rotation count in the view's units.
    for (const Vector3& corner : c->GetWorldCorners()) {
        const Vector3 p = view->InverseTransformPoint(corner);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    Rect b(minX, minY, maxX - minX, maxY - minY);
    // Content smaller than the view counts as the view's size, placed by its pivot.
    const Vector2 pivot = c->pivot();
    if (b.width < viewBounds_.width) {
        const float excess = viewBounds_.width - b.width;
        b.x -= excess * pivot.x;
        b.width += excess;
    }
    // With a view 300 high, content 100 high and pivot.y 1, y drops by 200 and the height becomes
    // 300, so the top edge stays where it was.
    if (b.height < viewBounds_.height) {
        const float excess = viewBounds_.height - b.height;
        b.y -= excess * pivot.y;
        b.height += excess;
    }
    contentBounds_ = b;
}

// Tells how far the content must move back, after a trial move of `delta`, to cover the view
// again. For a view from 0 to 100 and content from -50 to 150, a delta of 70 puts the low edge at
// 20, so the offset is -20. UpdateBounds makes the content at least as large as the view, so no
// more than one edge per axis can be uncovered.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        const float lo = Min(contentBounds_, axis) + At(delta, axis);
        const float hi = Max(contentBounds_, axis) + At(delta, axis);
        if (lo > Min(viewBounds_, axis)) At(offset, axis) = Min(viewBounds_, axis) - lo;
        else if (hi < Max(viewBounds_, axis)) At(offset, axis) = Max(viewBounds_, axis) - hi;
    }
    return offset;
}

// Resistance that grows with the pull: 100 past the edge of a 300 pixel view gives about 46, and
// the result approaches the view size without reaching it. The sign follows the input.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vector2 current = c->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position == current) return;
    c->SetAnchoredPosition(position);
    // The move made the bounds stale, and the rest of LateUpdate reads them.
    UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // A finger on the content stops it.
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content) return;
    UpdateBounds();
    pointerStartLocal_ = {};
    // Taken in the view's space, which stays still while the content moves under the pointer.
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(), pointerStartLocal_);
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(), local)) return;
    UpdateBounds();
    // Worked out from the start of the drag, not from the last event, so that edge corrections
    // don't pile up from event to event.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // The bounds belong to the content's current position, so the trial move is measured from
    // there.
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    // Adding `offset` brought the content back to the edge; this lets it out again by the damped
    // amount.
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
    }
    SetContentAnchoredPosition(position);
}

// velocity_ is left as it is, for LateUpdate to carry on from as inertia.
void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    dragging_ = false;
}

// Makes the next LateUpdate with content report even if nothing moved.
void ScrollRect::OnEnable() { hasPrev_ = false; }

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    // Pending layout can still change the content's size, so it has to be settled before the
    // bounds are read.
    LayoutRebuilder::EnsureRebuilt();
    UpdateBounds();
    // Unscaled, so scrolling goes on when the game's time is slowed or paused.
    const float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && dt > 0 && (offset != Vector2() || velocity_ != Vector2())) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = At(velocity_, axis);
            if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                At(position, axis) = SmoothDamp(At(position, axis), At(position, axis) + At(offset, axis), speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
            } else if (inertia) {
                // The rate is the share of speed left after one second, whatever the frame length:
                // at 0.25, a speed of 1000 is 500 after half a second.
                speed *= std::pow(decelerationRate, dt);
                if (std::fabs(speed) < 1) speed = 0;
                At(position, axis) += speed * dt;
            } else {
                speed = 0;
            }
        }
        // Coasting may have crossed the edge in this step, so the offset is taken again for the
        // new position and applied in full.
        if (movementType == MovementType::Clamped) {
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    // Blends towards the speed since the last report: a frame of 0.02 seconds takes 20% of the new
    // value. Holding the pointer still lets the velocity fade, so a late release doesn't fling the
    // content.
    if (dragging_ && inertia && dt > 0) {
        const Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10);
    }
    if (!hasPrev_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ || c->anchoredPosition() != prevPosition_) {
        UpdateScrollbars(offset);
        onValueChanged.Invoke(normalizedPosition());
        UpdatePrevData();
    }
}

void ScrollRect::UpdatePrevData() {
    prevPosition_ = content ? content->anchoredPosition() : Vector2();
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = true;
}

float ScrollRect::horizontalNormalizedPosition() const {
    UpdateBounds();
    const float hidden = contentBounds_.width - viewBounds_.width;
    if (hidden <= 0) return viewBounds_.xMin() > contentBounds_.xMin() ? 1.f : 0.f;
    return (viewBounds_.xMin() - contentBounds_.xMin()) / hidden;
}

// 0 is the bottom and 1 the top. With a view of 200 from y 0 and content of 400 from y -50, 200 is
// hidden and the result is 50 / 200 = 0.25.
float ScrollRect::verticalNormalizedPosition() const {
    UpdateBounds();
    const float hidden = contentBounds_.height - viewBounds_.height;
    if (hidden <= 0) return viewBounds_.yMin() > contentBounds_.yMin() ? 1.f : 0.f;
    return (viewBounds_.yMin() - contentBounds_.yMin()) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetNormalizedPosition(p.x, 0);
    SetNormalizedPosition(p.y, 1);
}

// The inverse of the getters: for a value of 0.25 with 200 hidden and the view starting at 0, the
// content's low edge goes to -50. Velocity on that axis is cleared so that inertia doesn't carry
// the content away. No event is fired here; LateUpdate notices the change.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content.Get();
    if (!c) return;
    UpdateBounds();
    const float hidden = Size(contentBounds_, axis) - Size(viewBounds_, axis);
    const float targetMin = Min(viewBounds_, axis) - value * hidden;
    const float move = targetMin - Min(contentBounds_, axis);
    if (std::fabs(move) <= 0.01f) return;
    Vector2 ap = c->anchoredPosition();
    At(ap, axis) += move;
    c->SetAnchoredPosition(ap);
    At(velocity_, axis) = 0;
    UpdateBounds();
}

// The handle shrinks while the content is past its edge: a view of 300 on content of 600 gives
// 0.5, or 0.4 when 60 out. Values are set without notifying, as the bars' listeners would write
// the position back.
void ScrollRect::UpdateScrollbars(Vector2 offset) {
    if (Scrollbar* h = hBar_.Get()) {
        h->SetSize(contentBounds_.width > 0 ? std::clamp((viewBounds_.width - std::fabs(offset.x)) / contentBounds_.width, 0.f, 1.f) : 1);
        h->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    if (Scrollbar* v = vBar_.Get()) {
        v->SetSize(contentBounds_.height > 0 ? std::clamp((viewBounds_.height - std::fabs(offset.y)) / contentBounds_.height, 0.f, 1.f)
                                             : 1);
        v->SetValueWithoutNotify(verticalNormalizedPosition());
    }
}

// The old bar's listener is removed first, or that bar would go on moving the content. A null
// `bar` just detaches.
void ScrollRect::SetBar(Ref<Scrollbar>& slot, int& listener, Scrollbar* bar, int axis) {
    if (Scrollbar* old = slot.Get()) old->onValueChanged.Remove(listener);
    slot = bar;
    listener = 0;
    if (!bar) return;
    Ref<ScrollRect> self(this);
    listener = bar->onValueChanged.Add([self, axis](float v) {
        if (ScrollRect* s = self.Get()) s->SetNormalizedPosition(v, axis);
    });
}

}  // namespace Engine
