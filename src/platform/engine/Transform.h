// The placement of a scene object: local position, rotation and scale relative to its parent,
// the ordered list of children, and conversions between local and world space.
//
// A transform also owns its children's scene objects; reparenting moves that ownership.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class Transform : public Component {
public:
    Transform() = default;

    static void Reflect(TypeBuilder<Transform>& b) {
        b.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
            .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
            .Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
    }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) { localRotation_ = q; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(Vector3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const {
        return worldToLocalMatrix().MultiplyPoint(world);
    }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    void Rotate(Vector3 euler) { localRotation_ = localRotation_ * Quaternion::Euler(euler); }

    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world placement (local values change); otherwise the local
    // values are kept and the world placement follows the new parent.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(const std::string& path) const;
    void DetachChildren();

    // Owned child objects in sibling order.
    const std::vector<std::shared_ptr<GameObject>>& childObjects() const { return children_; }

protected:
    // Copies placement and hierarchy into a replacement transform (a RectTransform added later).
    virtual void CopyFrom(const Transform& other);
    // Called by SetParent once the new parent and the local values are in place, before the
    // activation hooks run; a RectTransform re-resolves its layout against the new parent here.
    virtual void OnParentChanged(bool /*worldPositionStays*/) {}

private:
    friend class GameObject;
    friend class Runtime;
    Vector3 localPosition_;
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
};

}  // namespace Engine

#define TOVELA_ENGINE_TRANSFORM_DEFINED
#include "platform/engine/GameObjectTemplates.h"
