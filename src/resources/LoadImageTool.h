// Shows one picture, configured on the stored scene by name and URL, on the raw-image widget
// of its own scene object: from the writable data directory when it is there, else downloaded
// (once, without retry) and kept there under its name.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Task.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/media/Texture2D.h"

namespace Tovela {

class LoadImageTool : public Engine::Behaviour {
public:
    using TextureCallBack = std::function<void(const std::shared_ptr<Engine::Texture2D>&)>;

    static void Reflect(Engine::TypeBuilder<LoadImageTool>& b) {
        b.Field("imageNameInspector", &LoadImageTool::imageNameInspector)
            .Field("imageUrlInspector", &LoadImageTool::imageUrlInspector);
    }

    void Start() override;
    void LoadImageFromLocalOrURL(const std::string& imageName, const std::string& imageUrl, TextureCallBack callback);
    Engine::Task StartLoadImage(std::string name, std::string url, TextureCallBack callback);
    Engine::Task LoadImageFromURL(std::string name, std::string url, TextureCallBack callback);

    std::string imageNameInspector;
    std::string imageUrlInspector;
};

}  // namespace Tovela
