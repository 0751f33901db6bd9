/*
 * Registers the authored parts of a cell by name in Awake, one map per kind of part, and answers
 * the getters from those maps. Each getter goes through Lookup, so lookups made before Awake find
 * nothing.
 */
#include "widgets/CommonSlotSymbol.h"

#include "platform/engine/Transform.h"
#include "widgets/NamedRegistry.h"

namespace Tovela {

using Engine::Ref;

namespace {

// Null has two causes that callers cannot tell apart: the name is not registered, or its reference
// no longer leads to a live object.
template <class T>
T* Lookup(const std::map<std::string, Ref<T>>& dict, const std::string& name) {
    auto it = dict.find(name);
    return it == dict.end() ? nullptr : it->second.Get();
}

}  // namespace

Engine::Image* CommonSlotSymbol::GetImage(const std::string& name) const { return Lookup(imageDict, name); }
Engine::RichLabel* CommonSlotSymbol::GetTxt(const std::string& name) const { return Lookup(txtDict, name); }
Engine::GameObject* CommonSlotSymbol::GetSceneObject(const std::string& name) const { return Lookup(sceneObjectDict, name); }
Engine::Text* CommonSlotSymbol::GetTextOld(const std::string& name) const { return Lookup(textOldDict, name); }

Engine::Transform* CommonSlotSymbol::GetTransform(const std::string& name) const {
    Engine::GameObject* go = GetSceneObject(name);
    return go ? go->transform() : nullptr;
}

void CommonSlotSymbol::Awake() {
    commonSlotSymblId = gameObject()->GetInstanceID();
    const std::string owner = "CommonSlotSymbol '" + name() + "'";
    // A duplicate stops the whole registration, the later arrays included.
    if (!NamedRegistry::Fill(owner, "imagesConfig", imagesConfig, imageDict)) return;
    // A duplicate here keeps the images and the sub-objects registered before it, but neither
    // label array is read.
    if (!NamedRegistry::Fill(owner, "sceneObjectsConfig", sceneObjectsConfig, sceneObjectDict)) return;
    if (!NamedRegistry::Fill(owner, "txtsConfig", txtsConfig, txtDict)) return;
    (void)NamedRegistry::Fill(owner, "textsOldConfig", textsOldConfig, textOldDict);
}

}  // namespace Tovela
