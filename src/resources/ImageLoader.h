// Fetches one picture by URL, keeps a copy in the writable data directory under the picture's
// name, decodes it and hands the texture on. The resources manager copies one loader from its
// template for every picture it fetches and destroys it when done.
//
// A failed download is tried again at once, from the local-file check on, until `retryCount`
// attempts have failed for that name; then the loader falls silent and the callback is never
// called. Bytes that are not a picture end the attempt with one error line and no retry.
//
// Not for: showing the picture (callers do) or deciding when to fetch (the resources manager).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Task.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/media/Texture2D.h"

namespace Tovela {

class ImageLoader : public Engine::Behaviour {
public:
    using TextureCallBack = std::function<void(const std::shared_ptr<Engine::Texture2D>&)>;
    using LoadedCallBack = std::function<void(const std::string& imageName)>;

    static void Reflect(Engine::TypeBuilder<ImageLoader>& b) {
        b.Field("retryCount", &ImageLoader::retryCount)
            .Field("timeOut", &ImageLoader::timeOut)
            .Field("imageUrl", &ImageLoader::imageUrl)
            .Field("imageName", &ImageLoader::imageName);
    }

    // Prefetch into the file cache; `onImageLoaded` hears of it once the file is there.
    void LoadImageOnly(const std::string& imageName, const std::string& imageUrl, int timeOut,
                       LoadedCallBack onImageLoaded);
    void LoadImageFromLocalOrURL(const std::string& imageName, const std::string& imageUrl, int timeOut,
                                 TextureCallBack callback);

    // The local file first, then the URL.
    Engine::Task StartLoadImage(std::string name, std::string url, TextureCallBack callback);
    // One download attempt; a failure starts the next attempt as a new task.
    Engine::Task LoadImageFromURL(std::string name, std::string url, TextureCallBack callback);

    static constexpr const char* kNotAPicture = "Failed to load image data into Texture2D.";

    std::map<std::string, int> retryLoadImage;
    int retryCount = 100;
    int timeOut = 0;
    std::string imageUrl;
    std::string imageName;
    LoadedCallBack onImageLoaded;
    std::shared_ptr<Engine::Texture2D> texture;
};

}  // namespace Tovela
