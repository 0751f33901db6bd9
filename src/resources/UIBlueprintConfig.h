// A binder the screen designer puts on a scene object: on its first frame it fetches an object
// template by bundle and asset name and instantiates it under itself; on destruction it
// releases its requester ("SceneObject_" + the object's instance number), so the bundle can be
// unloaded once nothing else holds it.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

class UIBlueprintConfig : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<UIBlueprintConfig>& b) {
        b.Field("bundleName", &UIBlueprintConfig::bundleName)
            .Field("assetName", &UIBlueprintConfig::assetName)
            .Field("requesterName", &UIBlueprintConfig::requesterName);
    }

    void Start() override;
    void OnDestroy() override;
    // Instantiates the template as a child, keeping the template's local placement.
    void LoadCallBack(Engine::GameObject* blueprint, const std::string& assetName);

    static constexpr const char* kRequesterPrefix = "SceneObject_";
    static constexpr const char* kEmptyNames = "bundleName或assetName为空字符串";

    std::string bundleName;
    std::string assetName;
    std::string requesterName;
};

}  // namespace Tovela
