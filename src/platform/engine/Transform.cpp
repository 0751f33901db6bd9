/*
 * Keeps a tree of local poses and derives world poses from it on demand. Reads climb parent_ to
 * the root, and the world setters convert their argument into the parent's space; no world value
 * is cached, so a moved parent carries its subtree along. Ownership runs downwards: children_ and
 * a scene's roots_ hold shared pointers, while parent_ is a plain pointer. SetParent moves an
 * object between those lists, and sibling order is the position in the list.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"

namespace Engine {

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
    // Solves world = parent * local for local. Quaternion products do not commute, so the inverse
    // has to stand on the left.
    localRotation_ = parent_ ? parent_->rotation().Inverse() * world : world;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    GameObject* go = gameObject();
    if (!go || IsDestroyed()) return;
    // IsChildOf also counts the transform itself, so this refuses self-parenting too. A cycle
    // would make the walks up parent_ endless.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("SetParent: '" + go->name() + "' cannot become a child of its own descendant");
        return;
    }
    // The world pose is read while the old parent is still linked; it cannot be derived from the
    // new one.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    Scene* oldScene = go->scene();
    bool wasTemplate = go->isTemplate();
    // Holds the object while it is in neither list, so that leaving its old owner does not destroy
    // it.
    std::shared_ptr<GameObject> self = go->DetachFromOwner();
    if (newParent) {
        newParent->children_.push_back(self);
        parent_ = newParent;
        go->template_ = false;  // a copied subtree joins its new root's world
        go->scene_ = nullptr;
    } else {
        Scene* scene = oldScene && oldScene->isLoaded() ? oldScene : Runtime::Get().ActiveScene();
        if (wasTemplate && !oldScene) scene = Runtime::Get().ActiveScene();
        scene->roots_.push_back(self);
        go->scene_ = scene;
        go->template_ = false;
        parent_ = nullptr;
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        // A world scale of 6 under a parent scale of 2 gives a local 3. Where the parent's scale
        // is 0, the world value itself is stored, which avoids a division by zero.
        localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    OnParentChanged(worldPositionStays);
    bool parentActive = parent_ ? parent_->gameObject()->activeInHierarchy() : !go->isTemplate();
    go->PropagateActive(parentActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index]->transform();
}

int Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    if (parent_) {
        auto& list = parent_->children_;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == go) return static_cast<int>(i);
    } else if (Scene* s = go->scene()) {
        auto& list = s->roots_;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == go) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject();
    std::vector<std::shared_ptr<GameObject>>* list = nullptr;
    if (parent_) list = &parent_->children_;
    else if (Scene* s = go->scene()) list = &s->roots_;
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [go](auto& p) { return p.get() == go; });
    if (it == list->end()) return;
    auto self = *it;
    list->erase(it);
    // Clamped after the erase: with three siblings, index 3 becomes 2, the end of the two that
    // remain. SetAsLastSibling relies on this when it passes the full count.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(self));
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
    else if (Scene* s = gameObject()->scene()) SetSiblingIndex(static_cast<int>(s->roots_.size()));
}

Transform* Transform::Find(const std::string& path) const {
    // Each turn resolves one segment among direct children: "A/B" looks for A here, then for B
    // under A. The first child with the name is taken without backtracking, so a B under a second
    // A is not found.
    const Transform* current = this;
    size_t start = 0;
    while (current && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (auto& child : current->children_) {
            if (child->name() == part) {
                next = child->transform();
                break;
            }
        }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current == this ? nullptr : current);
}

void Transform::DetachChildren() {
    // Loops over a copy, since SetParent changes children_ on the way.
    auto children = children_;
    for (auto& c : children) c->transform()->SetParent(nullptr, true);
}

// A shallow copy: the children are shared, not cloned, and their own parent_ links are not changed
// here.
void Transform::CopyFrom(const Transform& other) {
    localPosition_ = other.localPosition_;
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
    parent_ = other.parent_;
    children_ = other.children_;
}

}  // namespace Engine
