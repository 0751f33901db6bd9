// A binder the screen designer puts on a scene object: on its first frame it fetches a texture
// by bundle and asset name into its raw-image widget, under its own requester name
// ("RawImage_" + the object's instance number); on destruction it releases that requester.
//
// The widget is hidden while the texture loads and shown when it arrives. A widget that
// already shows a texture of another name is left hidden with an error line: the screen and
// the binder disagree on what the widget shows, and loading over it would hide the mistake.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/media/Texture2D.h"
#include "platform/ui/RawImage.h"

namespace Tovela {

class UIRawImage : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<UIRawImage>& b) {
        b.Field("rawImage", &UIRawImage::rawImage)
            .Field("bundleName", &UIRawImage::bundleName)
            .Field("assetName", &UIRawImage::assetName)
            .Field("PinUI", &UIRawImage::PinUI);
    }

    void Start() override;
    void OnDestroy() override;
    // Shows the widget with the texture (also when none arrived).
    void LoadCallBack(Engine::Texture2D* texture, const std::string& assetName);

    static constexpr const char* kRequesterPrefix = "RawImage_";

    Engine::Ref<Engine::RawImage> rawImage;
    std::string bundleName;
    std::string assetName;
    std::string PinUI = "PinUI";

private:
    bool started_ = false;
};

}  // namespace Tovela
