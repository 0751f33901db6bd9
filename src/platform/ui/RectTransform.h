// The placement of a UI element: a rectangle laid out inside its parent's rectangle by
// anchors, an anchored position, a size delta and a pivot (the engines' layout model).
//
//   anchor rectangle  = parent rect spanned by anchorMin .. anchorMax (fractions of the parent)
//   size              = anchor rectangle size + sizeDelta
//   local position    = point of the anchor rectangle at `pivot` + anchoredPosition
//   rect              = (-pivot * size, size), in local coordinates around the pivot
//
// offsetMin / offsetMax are the distances of the rect's lower-left and upper-right corners from
// the anchor rectangle's corners; setting them moves and resizes without touching the anchors.
// A parent that is not a RectTransform counts as a rectangle of size zero at its origin.
//
// The anchored values are the truth: when a parent's rectangle changes, its children move and
// stretch at once. Moving the element through the plain Transform calls (SetLocalPosition,
// SetPosition, Translate) is honoured too: the anchored position follows on the next layout
// read. Reparenting keeps the anchored values, or, with worldPositionStays, the world position.
//
// Not here: layout groups, content size fitters, masks.
#pragma once

#include <array>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform() = default;

    static void Reflect(TypeBuilder<RectTransform>& b) {
        b.Base<Transform>()
            .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
            .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
            .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
            .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
            .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
    }

    // A new scene object that carries a RectTransform from the start.
    static RectTransform* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    // The object's RectTransform, replacing its plain Transform (placement kept) when needed.
    static RectTransform* Ensure(GameObject* go);

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 v);
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);

    // The resolved rectangle in local coordinates (origin at the pivot).
    Rect rect() const;
    // Corners in the order lower-left, upper-left, upper-right, lower-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    // Gives the rect this size along the axis while keeping the anchors (changes sizeDelta).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the rect to one parent edge, `inset` away from it, with the given size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Re-resolves this element and its descendants; the canvas and tests call it after
    // changing something the layout cannot observe (the screen size behind a canvas).
    void ForceUpdateRectTransforms();

protected:
    void CopyFrom(const Transform& other) override;
    void OnParentChanged(bool worldPositionStays) override;

private:
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parentRect) const;
    Rect ComputeRect(const Rect& parentRect) const;
    // Takes in moves made through the plain Transform calls since the last layout.
    void Sync() const;
    // Writes the local position from the anchored values and passes a changed rect down.
    void Apply();
    void ApplyChildren();
    // Keeps the local position and adopts `parentRect` as the new frame (used when a plain
    // parent transform is replaced by a RectTransform).
    void Rebase(const Rect& parentRect);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    mutable Vector2 anchored_{0, 0};
    // What the last layout wrote, to tell the layout's own writes from outside moves.
    mutable Vector3 appliedLocal_{0, 0, 0};
    mutable Vector2 appliedReference_{0, 0};
    Rect appliedRect_{-50, -50, 100, 100};
};

}  // namespace Engine
