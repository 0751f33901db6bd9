// A scroll view: a `content` rectangle moved inside a `viewport` (the scroll rect's own
// rectangle when none is set) by dragging, horizontally and/or vertically.
//
//   movement types   Unrestricted: the content goes anywhere. Elastic: it may be pulled past an
//                    edge, with growing resistance, and springs back (`elasticity` seconds to
//                    settle, about). Clamped: it stops at the edges.
//   inertia          after a drag the content goes on at the drag's speed, slowing by the factor
//                    `decelerationRate` per second, and stops below one pixel a second
//   position         `normalizedPosition` 0..1 per axis: 0 shows the content's left / bottom
//                    edge, 1 its right / top edge; setting it moves the content and stops it
//
// The content is measured in the viewport's space from its corners; content smaller than the
// viewport counts as the viewport's size, placed by the content's pivot. Every change of the
// position fires `onValueChanged` with the normalised position and updates the scrollbars,
// whose drags move the content in turn. Movement runs on unscaled frame time in LateUpdate.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"

namespace Engine {

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    static void Reflect(TypeBuilder<ScrollRect>& b) {
        PlainFields(b);
        b.Property("horizontalScrollbar", &ScrollRect::hBarRef, &ScrollRect::SetHBarRef)
            .Property("verticalScrollbar", &ScrollRect::vBarRef, &ScrollRect::SetVBarRef);
    }
    // The fields that templates and scripts both see as they are (the scrollbars are set
    // through their properties, which differ between the two).
    template <class B>
    static void PlainFields(B& b) {
        b.Field("content", &ScrollRect::content)
            .Field("viewport", &ScrollRect::viewport)
            .Field("horizontal", &ScrollRect::horizontal)
            .Field("vertical", &ScrollRect::vertical)
            .Field("movementType", &ScrollRect::movementType)
            .Field("elasticity", &ScrollRect::elasticity)
            .Field("inertia", &ScrollRect::inertia)
            .Field("decelerationRate", &ScrollRect::decelerationRate);
    }

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Event<Vector2> onValueChanged;

    Scrollbar* horizontalScrollbar() const { return hBar_.Get(); }
    void SetHorizontalScrollbar(Scrollbar* bar) { SetBar(hBar_, hBarListener_, bar, 0); }
    Scrollbar* verticalScrollbar() const { return vBar_.Get(); }
    void SetVerticalScrollbar(Scrollbar* bar) { SetBar(vBar_, vBarListener_, bar, 1); }

    // Pixels a second, in the viewport's space.
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    // Stops the movement (a drag in progress goes on).
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    RectTransform* viewRect() const;
    // The content's and the viewport's extents in the viewport's space, as measured last.
    Rect contentBounds() const { return contentBounds_; }
    Rect viewBounds() const { return viewBounds_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Measures content and viewport again (after changing them outside a frame).
    void UpdateBounds() const;

private:
    // How far the content must move to come back within the edges, after moving by `delta`.
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);
    void UpdateScrollbars(Vector2 offset);
    void UpdatePrevData();
    void SetBar(Ref<Scrollbar>& slot, int& listener, Scrollbar* bar, int axis);
    static float RubberDelta(float overStretching, float viewSize);
    Ref<Scrollbar> hBarRef() const { return hBar_; }
    void SetHBarRef(Ref<Scrollbar> b) { SetHorizontalScrollbar(b.Get()); }
    Ref<Scrollbar> vBarRef() const { return vBar_; }
    void SetVBarRef(Ref<Scrollbar> b) { SetVerticalScrollbar(b.Get()); }

    Ref<Scrollbar> hBar_, vBar_;
    int hBarListener_ = 0, vBarListener_ = 0;
    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
    mutable Rect contentBounds_;
    mutable Rect viewBounds_;
    Rect prevContentBounds_, prevViewBounds_;
    Vector2 prevPosition_;
    bool hasPrev_ = false;
};

}  // namespace Engine
