/*
 * Copies object hierarchies, moves objects to the keep-alive scene and passes destruction requests
 * on to the Runtime. Instantiate() works in two passes: CloneTree() builds all objects and
 * components while recording each original with its copy, then CopyFields() transfers the
 * registered fields and Remap() redirects references through that record. Only then is the copy
 * handed to a parent or to the active scene, which from there on owns it.
 */
#include "platform/engine/Object.h"

#include <unordered_map>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

namespace {
// Incremented before use, so the first object gets id 1. It is a plain int without a lock, so
// objects must be constructed on one thread at a time.
int nextInstanceId = 0;

using ObjectMap = std::unordered_map<const Object*, Object*>;
using ComponentPairs = std::vector<std::pair<const Component*, Component*>>;

// References to objects outside the copied tree are not in the map and keep their target, so a
// copy shares such objects with its original. Lists are walked recursively, which covers lists
// within lists.
void Remap(FieldValue& v, const ObjectMap& map) {
    if (auto* ref = std::get_if<Ref<Object>>(&v.v)) {
        if (Object* target = ref->Get()) {
            auto it = map.find(target);
            if (it != map.end()) *ref = Ref<Object>(it->second);
        }
    } else if (auto* list = std::get_if<FieldList>(&v.v)) {
        for (auto& item : *list) Remap(item, map);
    }
}

// Works on a fetched value that is remapped before it is set, so the copy never receives a
// reference into the original tree that the map could have redirected. A type without registration
// is skipped silently here; CloneTree() has already warned about the ones it could not create.
void CopyFields(const Component& src, Component& dst, const ObjectMap& map) {
    const TypeInfo* info = TypeRegistry::FindFor(src);
    if (!info) return;
    for (const FieldInfo* f : info->AllFields()) {
        FieldValue v = f->get(src);
        Remap(v, map);
        if (!f->set(dst, v))
            Log::Warning("Instantiate: field '" + f->name + "' of " + info->name + " could not be copied");
    }
}

std::shared_ptr<GameObject> CloneTree(const GameObject& src, ObjectMap& map, ComponentPairs& pairs) {
    auto go = GameObject::CreateTemplate(src.name());
    go->tag = src.tag;
    go->layer = src.layer;
    go->SetActive(src.activeSelf());

    const Transform* srcT = src.transform();
    // A specialised transform has to be created through the registry. dstT is fetched only after
    // this step, so that it is the transform the object ends up with.
    if (typeid(*srcT) != typeid(Transform)) {
        const TypeInfo* info = TypeRegistry::FindFor(*srcT);
        if (info && info->create) go->AddComponent(info->create());
        else Log::Warning("Instantiate: transform type of '" + src.name() + "' is not registered");
    }
    Transform* dstT = go->transform();
    dstT->SetLocalPosition(srcT->localPosition());
    dstT->SetLocalRotation(srcT->localRotation());
    dstT->SetLocalScale(srcT->localScale());
    map[srcT] = dstT;
    pairs.push_back({srcT, dstT});
    map[&src] = go.get();

    for (auto& c : src.components()) {
        // The transform was handled above; copying it again here would add a second one.
        if (c.get() == srcT || c->IsDestroyed()) continue;
        const TypeInfo* info = TypeRegistry::FindFor(*c);
        if (!info || !info->create) {
            Log::Warning("Instantiate: component type " + DemangledName(typeid(*c)) + " on '" + src.name() +
                         "' is not registered and is not copied");
            continue;
        }
        auto copy = info->create();
        if (auto* b = dynamic_cast<const Behaviour*>(c.get())) {
            // The unchecked cast relies on the registry creating the same type as the source,
            // which is known to be a Behaviour.
            static_cast<Behaviour*>(copy.get())->SetEnabled(b->enabled());
        }
        Component* raw = go->AddComponent(copy);
        map[c.get()] = raw;
        pairs.push_back({c.get(), raw});
    }
    for (auto& child : srcT->childObjects()) {
        if (child->IsDestroyed()) continue;
        auto childCopy = CloneTree(*child, map, pairs);
        // childCopy is a local strong pointer, so the child must be attached before the iteration
        // ends. Its local placement is already copied, hence no world placement is kept.
        childCopy->transform()->SetParent(dstT, false);
    }
    return go;
}
}  // namespace

Object::Object() : instanceId_(++nextInstanceId) {}

void Object::Destroy(Object* obj, float delay) { Runtime::Get().RequestDestroy(obj, delay); }

void Object::DestroyImmediate(Object* obj) { Runtime::Get().DestroyNow(obj); }

void Object::DontDestroyOnLoad(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    if (!go) return;  // assets are not in scenes
    Transform* root = go->transform()->root();
    GameObject* rootObject = root->gameObject();
    if (rootObject->isTemplate()) return;
    Scene* keep = Runtime::Get().KeepAliveScene();
    // Returning here keeps a repeated call from listing the root twice.
    if (rootObject->scene() == keep) return;
    // self keeps the root alive between leaving its old owner and entering roots_.
    auto self = rootObject->DetachFromOwner();
    keep->roots_.push_back(self);
    rootObject->scene_ = keep;
}

GameObject* Object::Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original || original->IsDestroyed()) {
        Log::Error("Instantiate: the object to copy is null or destroyed");
        return nullptr;
    }
    ObjectMap map;
    ComponentPairs pairs;
    auto copy = CloneTree(*original, map, pairs);
    // References are remapped only once every copy exists, so forward references work too.
    for (auto& [src, dst] : pairs) CopyFields(*src, *dst, map);
    // Only the top object is renamed: "Door" becomes "Door(Clone)", while its children keep their
    // names.
    copy->SetName(original->name() + "(Clone)");

    Transform* t = copy->transform();
    // A destroyed parent counts as none, so the copy then goes to the root of the active scene.
    if (parent && !parent->IsDestroyed()) {
        Vector3 worldPos = original->transform()->position();
        Quaternion worldRot = original->transform()->rotation();
        t->SetParent(parent, false);
        if (worldPositionStays) {
            t->SetPosition(worldPos);
            t->SetRotation(worldRot);
        }
    } else {
        Runtime::Get().ActiveScene()->AddRootObject(copy);
    }
    return copy.get();
}

}  // namespace Engine
