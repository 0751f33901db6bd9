/*
 * Serves a picture request as a chain of frame tasks. Start feeds the chain from the two inspector
 * fields, LoadImageFromLocalOrURL from its caller's arguments. StartLoadImage answers from the
 * local file when it can and otherwise awaits LoadImageFromURL. The callback receives a texture on
 * success and is not called on failure.
 */
#include "resources/LoadImageTool.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/RawImage.h"
#include "platform/web/WebRequest.h"
#include "resources/ImageLoader.h"
#include "resources/PictureFile.h"

namespace Tovela {

void LoadImageTool::Start() {
    if (imageNameInspector.empty()) return;
    // The download can outlast this component, so the callback holds a Ref and looks the tool up
    // again instead of keeping `this`.
    Engine::Ref<LoadImageTool> self(this);
    StartTask(StartLoadImage(imageNameInspector, imageUrlInspector,
                             [self](const std::shared_ptr<Engine::Texture2D>& texture) {
                                 LoadImageTool* tool = self.Get();
                                 if (!tool) return;
                                 if (auto* widget = tool->GetComponent<Engine::RawImage>()) widget->texture = texture;
                             }));
}

void LoadImageTool::LoadImageFromLocalOrURL(const std::string& imageName, const std::string& imageUrl,
                                            TextureCallBack callback) {
    StartTask(StartLoadImage(imageName, imageUrl, std::move(callback)));
}

// The arguments are taken by value because the coroutine keeps them across suspensions, when the
// caller's strings may be gone.
Engine::Task LoadImageTool::StartLoadImage(std::string name, std::string url, TextureCallBack callback) {
    auto path = PictureFile::PathOf(name, "LoadImageTool");
    if (!path) co_return;
    if (PictureFile::Exists(*path)) {
        if (auto bytes = PictureFile::Read(*path)) {
            if (auto texture = PictureFile::Decode(*bytes)) {
                if (callback) callback(texture);
                co_return;
            }
        }
    }
    // Reached when the file is absent, unreadable or not a picture, so a successful download also
    // replaces a damaged file.
    co_await LoadImageFromURL(std::move(name), std::move(url), std::move(callback));
}

Engine::Task LoadImageTool::LoadImageFromURL(std::string name, std::string url, TextureCallBack callback) {
    auto path = PictureFile::PathOf(name, "LoadImageTool");
    if (!path) co_return;
    auto request = Engine::WebRequest::Get(url);
    co_await request->SendWebRequest();
    if (request->isNetworkError() || request->isHttpError()) {
        Engine::Log::Error(request->error());
        co_return;
    }
    auto texture = PictureFile::Decode(request->data());
    if (!texture) {
        Engine::Log::Error(ImageLoader::kNotAPicture);
        co_return;
    }
    // Written only after decoding succeeded, so an error page is not stored as a picture. A failed
    // write is logged and the callback still gets the texture.
    PictureFile::Write(*path, request->data());
    if (callback) callback(texture);
}

}  // namespace Tovela
