/*
 * Loads one texture into a raw-image widget and ties the load to the binder's lifetime. Start
 * derives the requester name and asks ResourcesManager, LoadCallBack fills the widget, and
 * OnDestroy releases the same name.
 */
#include "resources/UIRawImage.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "resources/BinderRelease.h"
#include "resources/ResourcesManager.h"

namespace Tovela {

void UIRawImage::Start() {
    started_ = true;
    PinUI = kRequesterPrefix + std::to_string(gameObject()->GetInstanceID());
    // Returning before the hide leaves a widget without a bundle name as it was.
    if (bundleName.empty()) return;
    Engine::RawImage* widget = rawImage.Get();
    if (!widget) {
        Engine::Log::Error("UIRawImage on " + gameObject()->name() + " has no raw image to fill");
        return;
    }
    widget->gameObject()->SetActive(false);
    if (widget->texture && widget->texture->name() != assetName) {
        Engine::Log::Error("已挂载的Rawimage = " + widget->texture->name() + ",assetName = " + assetName);
        return;
    }
    Engine::Ref<UIRawImage> self(this);
    // Copied so the callback can still release the name once the binder is gone.
    std::string requester = PinUI;
    ResourcesManager::Instance()->GetRawImageSync(
        bundleName, assetName,
        [self, requester](Engine::Texture2D* texture, const std::string& name) {
            if (UIRawImage* binder = self.Get()) {
                binder->LoadCallBack(texture, name);
                return;
            }
            // A late answer listed the requester again after the binder let go of it.
            BinderRelease::Release(requester);
        },
        PinUI);
}

void UIRawImage::LoadCallBack(Engine::Texture2D* texture, const std::string& /*assetName*/) {
    Engine::RawImage* widget = rawImage.Get();
    if (!widget) return;
    widget->gameObject()->SetActive(true);
    // The widget shares ownership of the texture; a null answer clears what it held.
    widget->texture = texture ? std::static_pointer_cast<Engine::Texture2D>(texture->shared_from_this()) : nullptr;
}

void UIRawImage::OnDestroy() {
    // Until Start has run, PinUI is not yet this object's own requester name.
    if (!started_) return;
    BinderRelease::Release(PinUI);
}

}  // namespace Tovela
