#include "resources/UIBlueprintConfig.h"

#include "platform/engine/Log.h"
#include "resources/BinderRelease.h"
#include "resources/ResourcesManager.h"

namespace Tovela {

void UIBlueprintConfig::Start() {
    requesterName = kRequesterPrefix + std::to_string(gameObject()->GetInstanceID());
    if (bundleName.empty() || assetName.empty()) {
        Engine::Log::Info(kEmptyNames);
        return;
    }
    Engine::Ref<UIBlueprintConfig> self(this);
    std::string requester = requesterName;
    ResourcesManager::Instance()->GetSceneObjectSync(
        bundleName, assetName,
        [self, requester](Engine::GameObject* blueprint, const std::string& name) {
            if (UIBlueprintConfig* binder = self.Get()) {
                binder->LoadCallBack(blueprint, name);
                return;
            }
            // The answer came after the binder was destroyed and has listed the requester again;
            // nobody would ever release it, and the bundle would stay open for good.
            BinderRelease::Release(requester);
        },
        requesterName);
}

void UIBlueprintConfig::LoadCallBack(Engine::GameObject* blueprint, const std::string& /*assetName*/) {
    if (!blueprint) return;
    Engine::Object::Instantiate(blueprint, transform(), false);
}

void UIBlueprintConfig::OnDestroy() {
    if (requesterName.empty()) return;
    BinderRelease::Release(requesterName);
}

}  // namespace Tovela
