/*
 * Resolves anchors, pivot, size delta and anchored position into a local position and a cached
 * rectangle, and passes changes down the tree. Setters follow one order: Sync takes in outside
 * moves, the field changes, then Apply writes the local position and refreshes appliedRect_.
 * Children read their parent's appliedRect_, so a parent must be resolved before them. Rebase
 * works the other way round, keeping local positions and deriving the anchored values from them.
 */
#include "platform/ui/RectTransform.h"

namespace Engine {

RectTransform* RectTransform::Create(const std::string& name, Transform* parent) {
    return Ensure(GameObject::Create(name, parent));
}

RectTransform* RectTransform::Ensure(GameObject* go) {
    if (!go || go->IsDestroyed()) return nullptr;
    if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) return rt;
    return go->AddComponent<RectTransform>();
}

Rect RectTransform::ParentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->appliedRect_;
    return {};
}

// The point that anchoredPosition is measured from. For a parent spanning x from -100 to 100,
// anchors 0.25 and 0.75 give -50 and 50, and a pivot of 0.25 lands at -25.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
    Vector2 lo{pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y};
    Vector2 hi{pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y};
    return {lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y};
}

// A parent 200 wide, anchors 0.25 and 0.75 and a size delta of 20 give a width of 120; with pivot
// 0.5 the rectangle starts at x = -60.
Rect RectTransform::ComputeRect(const Rect& pr) const {
    Vector2 size{pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                 pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// A local position that differs from the last one recorded means an outside move, which is
// converted to an anchored position using the reference of the last layout. Only x and y are
// compared, since z has no anchored counterpart.
void RectTransform::Sync() const {
    Vector3 local = localPosition();
    if (local.x != appliedLocal_.x || local.y != appliedLocal_.y)
        anchored_ = {local.x - appliedReference_.x, local.y - appliedReference_.y};
    appliedLocal_ = local;
}

void RectTransform::Apply() {
    const Rect pr = ParentRect();
    const Vector2 ref = AnchorReference(pr);
    Vector3 local = localPosition();
    local.x = ref.x + anchored_.x;
    local.y = ref.y + anchored_.y;
    SetLocalPosition(local);
    // Recorded with the reference so that the next Sync does not take this write for an outside
    // move.
    appliedLocal_ = local;
    appliedReference_ = ref;
    const Rect r = ComputeRect(pr);
    // Children depend on this rectangle and not on where it sits, so a pure move ends here.
    // Otherwise appliedRect_ must be stored before ApplyChildren, which reads it through
    // ParentRect.
    if (r == appliedRect_) return;
    appliedRect_ = r;
    ApplyChildren();
}

void RectTransform::ApplyChildren() {
    for (auto& child : childObjects()) {
        if (auto* rt = dynamic_cast<RectTransform*>(child->transform())) {
            // Sync has to come first, or Apply would overwrite a move made through the plain
            // Transform calls.
            rt->Sync();
            rt->Apply();
        }
    }
}

// Unlike Apply, this never writes the local position: the anchored position becomes whatever keeps
// the element in place under the given parent rectangle, and descendants are treated the same way
// while rectangles change.
void RectTransform::Rebase(const Rect& parentRect) {
    const Vector3 local = localPosition();
    appliedReference_ = AnchorReference(parentRect);
    anchored_ = {local.x - appliedReference_.x, local.y - appliedReference_.y};
    appliedLocal_ = local;
    const Rect r = ComputeRect(parentRect);
    if (r == appliedRect_) return;
    appliedRect_ = r;
    for (auto& child : childObjects())
        if (auto* rt = dynamic_cast<RectTransform*>(child->transform())) rt->Rebase(r);
}

void RectTransform::CopyFrom(const Transform& other) {
    Transform::CopyFrom(other);
    if (auto* o = dynamic_cast<const RectTransform*>(&other)) {
        anchorMin_ = o->anchorMin_;
        anchorMax_ = o->anchorMax_;
        pivot_ = o->pivot_;
        sizeDelta_ = o->sizeDelta_;
        anchored_ = o->anchored_;
        appliedLocal_ = o->appliedLocal_;
        appliedReference_ = o->appliedReference_;
        appliedRect_ = o->appliedRect_;
        return;
    }
    // A plain transform turning into a rectangle keeps its placement and its children's.
    appliedRect_ = Rect(-1, -1, -1, -1);  // differs from any real rect: children are rebased
    Rebase(ParentRect());
}

void RectTransform::OnParentChanged(bool worldPositionStays) {
    if (!worldPositionStays) {
        // Runs while appliedReference_ still belongs to the old parent, so a pending outside move
        // is measured correctly before Apply switches to the new one.
        Sync();
        Apply();
        return;
    }
    // The world position stays: the anchored position is read off the new placement, and a
    // rect that changes size under the new parent lays its children out as any resize does.
    const Rect pr = ParentRect();
    const Vector3 local = localPosition();
    appliedReference_ = AnchorReference(pr);
    anchored_ = {local.x - appliedReference_.x, local.y - appliedReference_.y};
    appliedLocal_ = local;
    const Rect r = ComputeRect(pr);
    if (r == appliedRect_) return;
    appliedRect_ = r;
    ApplyChildren();
}

void RectTransform::ForceUpdateRectTransforms() {
    Sync();
    Apply();
    // Apply stops early when this rectangle is unchanged, so the direct children are resolved
    // explicitly.
    ApplyChildren();
}

Vector2 RectTransform::anchoredPosition() const {
    Sync();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    // Needed before the comparison: after an outside move the stored value is stale, and asking
    // for that old position would wrongly look like no change.
    Sync();
    if (v == anchored_) return;
    anchored_ = v;
    Apply();
}

Vector3 RectTransform::anchoredPosition3D() const {
    Sync();
    return {anchored_.x, anchored_.y, localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    Vector3 local = localPosition();
    local.z = v.z;
    // Only z changes here, so the Sync inside SetAnchoredPosition sees no outside move.
    SetLocalPosition(local);
    SetAnchoredPosition({v.x, v.y});
}

void RectTransform::SetAnchorMin(Vector2 v) {
    Sync();
    if (v == anchorMin_) return;
    anchorMin_ = v;
    Apply();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    Sync();
    if (v == anchorMax_) return;
    anchorMax_ = v;
    Apply();
}

void RectTransform::SetPivot(Vector2 v) {
    Sync();
    if (v == pivot_) return;
    pivot_ = v;
    Apply();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    Sync();
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    Apply();
}

Vector2 RectTransform::offsetMin() const {
    Sync();
    // With anchored position 10, size delta 100 and pivot 0.5, offsetMin is -40 and offsetMax is
    // 60.
    return anchored_ - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    Sync();
    return anchored_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 offset = v - offsetMin();
    if (offset == Vector2::zero()) return;
    // Shrinks the size by the shift and moves the pivot point by its share, which leaves offsetMax
    // fixed. From offsets -40 and 60 at pivot 0.5, setting the minimum to -20 gives size delta 80
    // and anchored position 20.
    sizeDelta_ -= offset;
    anchored_ += Vector2::Scale(offset, Vector2::one() - pivot_);
    Apply();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 offset = v - offsetMax();
    if (offset == Vector2::zero()) return;
    sizeDelta_ += offset;
    // The mirror case: growing by 20 at pivot 0.5 moves the anchored position by 10, and offsetMin
    // stays put.
    anchored_ += Vector2::Scale(offset, pivot_);
    Apply();
}

Rect RectTransform::rect() const {
    // Needs no Sync, because an outside move changes the position but not the size or pivot.
    return appliedRect_;
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto corners = GetLocalCorners();
    const Matrix4x4 m = localToWorldMatrix();
    // The corner order follows the element's own axes, so on a rotated element the first corner
    // need not be the lowest in the world.
    for (auto& c : corners) c = m.MultiplyPoint(c);
    return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect pr = ParentRect();
    Vector2 sd = sizeDelta();
    // Removes the part the anchors already supply: a width of 120 over an anchor span of 100 needs
    // a size delta of 20.
    if (axis == Axis::Horizontal) sd.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else sd.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    Sync();
    const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.f : 0.f;
    float& aMin = vertical ? anchorMin_.y : anchorMin_.x;
    float& aMax = vertical ? anchorMax_.y : anchorMax_.x;
    float& sd = vertical ? sizeDelta_.y : sizeDelta_.x;
    float& ap = vertical ? anchored_.y : anchored_.x;
    const float pv = vertical ? pivot_.y : pivot_.x;
    // With both anchors on the same edge the anchor span is zero, so the size delta below is the
    // full size. The other axis is left as it was.
    aMin = aMax = anchor;
    sd = size;
    // The pivot lies inwards from the edge, so the sign flips at the far edges: inset 10, size 40
    // and pivot 0.5 give 30 from the left and -30 from the right.
    ap = end ? -inset - size * (1 - pv) : inset + size * pv;
    Apply();
}

}  // namespace Engine
