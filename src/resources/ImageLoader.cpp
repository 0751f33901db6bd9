/*
 * Gets a picture from its local file when that decodes, otherwise from the URL, and hands the
 * texture to a callback. StartLoadImage tries the file and then awaits LoadImageFromURL, which on
 * a network or HTTP error starts StartLoadImage again as a new task. The tasks share the loader's
 * timeout, texture and retry counts.
 */
#include "resources/ImageLoader.h"

#include "platform/engine/Log.h"
#include "platform/web/WebRequest.h"
#include "resources/PictureFile.h"
#include "resources/ResourcesManager.h"

namespace Tovela {

void ImageLoader::LoadImageOnly(const std::string& name, const std::string& url, int seconds,
                                LoadedCallBack loaded) {
    imageUrl = url;
    imageName = name;
    timeOut = seconds;
    onImageLoaded = std::move(loaded);
    auto path = PictureFile::PathOf(name, "ImageLoader");
    if (!path) return;
    if (PictureFile::Exists(*path)) {
        // An existing file counts as loaded without being read or decoded.
        if (onImageLoaded) onImageLoaded(name);
        return;
    }
    StartTask(LoadImageFromURL(name, url, nullptr));
}

void ImageLoader::LoadImageFromLocalOrURL(const std::string& name, const std::string& url, int seconds,
                                          TextureCallBack callback) {
    imageName = name;
    imageUrl = url;
    timeOut = seconds;
    StartTask(StartLoadImage(name, url, std::move(callback)));
}

Engine::Task ImageLoader::StartLoadImage(std::string name, std::string url, TextureCallBack callback) {
    auto path = PictureFile::PathOf(name, "ImageLoader");
    if (!path) co_return;
    if (PictureFile::Exists(*path)) {
        if (auto bytes = PictureFile::Read(*path)) {
            texture = Engine::Texture2D::Create(2, 2);
            // A file that cannot be read or decoded falls through to the download.
            if (texture->LoadImage(*bytes)) {
                if (callback) callback(texture);
                co_return;
            }
        }
    }
    co_await LoadImageFromURL(std::move(name), std::move(url), std::move(callback));
}

Engine::Task ImageLoader::LoadImageFromURL(std::string name, std::string url, TextureCallBack callback) {
    auto path = PictureFile::PathOf(name, "ImageLoader");
    if (!path) co_return;
    auto request = Engine::WebRequest::Get(url);
    request->SetTimeout(timeOut);
    co_await request->SendWebRequest();

    if (!request->isNetworkError() && !request->isHttpError()) {
        texture = Engine::Texture2D::Create(2, 2);
        if (!texture->LoadImage(request->data())) {
            Engine::Log::Error(kNotAPicture);
            co_return;
        }
        // Written only after decoding succeeded, so other bytes do not reach the file.
        PictureFile::Write(*path, request->data());
        auto decoded = texture;  // the callbacks below may start another load on this loader
        if (callback) callback(decoded);
        if (onImageLoaded) onImageLoaded(name);
        ResourcesManager::Instance()->AddCatchImage(name, decoded);
        co_return;
    }

    // Counts start at 0 for each name. With `retryCount` at 100, failures 1 to 99 each start
    // another attempt and the hundredth starts none.
    int count = ++retryLoadImage[name];
    if (count < retryCount) {
        Engine::Log::Warning("第" + std::to_string(count) + "次重新请求" + name);
        StartTask(StartLoadImage(name, url, callback));
    }
}

}  // namespace Tovela
