// The typed front end of the resources subsystem, and the one the scripts call by name.
//
// It hands out sprites, textures, object templates, text assets and audio clips by bundle name
// and asset name, returned at once or delivered to a callback. When the asset bundle manager's
// synchronous path gives nothing, the callback forms fall back to an asynchronous open of the
// local file and then to a download of the bundle from the remote asset server; every callback
// is answered, with none when the asset cannot be had. It keeps a small cache of sprites,
// textures and clips with the requester names holding them, loads scenes from bundles, fetches
// and caches pictures by URL through image loaders, and offers a few utilities to the scripts.
//
// Not for: owning bundles (the asset bundle manager does) or Lua bundles (the Lua host does).
// A component singleton; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/bundle/TextAsset.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Task.h"
#include "platform/media/Sprite.h"
#include "platform/media/SpriteAtlas.h"
#include "platform/media/Texture2D.h"
#include "resources/AssetBundleLoadAssetOperation.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ImageLoader.h"
#include "resources/InstalledContent.h"
#include "resources/RemoteAssetBundleLoadOperation.h"
#include "resources/ResCatch.h"
#include "util/MonoSingleton.h"

#if __has_include("platform/ui/RawImage.h")
#include "platform/ui/RawImage.h"
#define TOVELA_HAS_RAW_IMAGE 1
#endif

namespace Tovela {

class ResourcesManager : public MonoSingleton<ResourcesManager> {
public:
    template <class T>
    using AssetCallBack = std::function<void(T* asset, const std::string& assetName)>;
    using SpriteCallBack = AssetCallBack<Engine::Sprite>;
    using TextureCallBack = AssetCallBack<Engine::Texture2D>;
    using SceneObjectCallBack = AssetCallBack<Engine::GameObject>;
    using TextCallBack = AssetCallBack<Engine::TextAsset>;
    using ImageCallBack = std::function<void(const std::shared_ptr<Engine::Texture2D>&)>;

    // Ticks (100 ns) of 1970-01-01 00:00:00 counted from 0001-01-01.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

    static void Reflect(Engine::TypeBuilder<ResourcesManager>& b) {
        b.Field("imageLoaderTem", &ResourcesManager::imageLoaderTem)
            .Field("LoadtImageTimeOut", &ResourcesManager::LoadtImageTimeOut)
            .Field("canRemoteDownLoad", &ResourcesManager::canRemoteDownLoad)
            .Field("retryCount", &ResourcesManager::retryCount)
            .Field("loadImageRromURLTimeOut", &ResourcesManager::loadImageRromURLTimeOut);
    }

    // --- typed getters with a callback: cache, then the open bundle, then the asynchronous path ---
    void GetSpriteSync(const std::string& bundleName, const std::string& assetName, SpriteCallBack callback,
                       const std::string& requesterName) {
        GetCached<Engine::Sprite>(bundleName, assetName, std::move(callback), requesterName);
    }
    void GetSpriteAsync(const std::string& bundleName, const std::string& assetName, SpriteCallBack callback,
                        const std::string& requesterName) {
        GetCached<Engine::Sprite>(bundleName, assetName, std::move(callback), requesterName);
    }
    void GetRawImageSync(const std::string& bundleName, const std::string& assetName, TextureCallBack callback,
                         const std::string& requesterName) {
        GetCached<Engine::Texture2D>(bundleName, assetName, std::move(callback), requesterName);
    }
    void GetRawImageAsync(const std::string& bundleName, const std::string& assetName, TextureCallBack callback,
                          const std::string& requesterName) {
        GetCached<Engine::Texture2D>(bundleName, assetName, std::move(callback), requesterName);
    }
    void GetSceneObjectSync(const std::string& assetBundleName, const std::string& assetName,
                            SceneObjectCallBack callback, const std::string& requesterName) {
        GetUncached<Engine::GameObject>(assetBundleName, assetName, std::move(callback), requesterName);
    }
    void GetSceneObjectAsync(const std::string& assetBundleName, const std::string& assetName,
                             SceneObjectCallBack callback, const std::string& requesterName) {
        GetUncached<Engine::GameObject>(assetBundleName, assetName, std::move(callback), requesterName);
    }
    void GetTextSync(const std::string& bundleName, const std::string& assetName, TextCallBack callback,
                     const std::string& requesterName) {
        GetUncached<Engine::TextAsset>(bundleName, assetName, std::move(callback), requesterName);
    }
    void GetTextAsync(const std::string& bundleName, const std::string& assetName, TextCallBack callback,
                      const std::string& requesterName) {
        GetUncached<Engine::TextAsset>(bundleName, assetName, std::move(callback), requesterName);
    }
    using SoundCallBack = AssetCallBack<Engine::AudioClip>;
    void GetSoundSync(const std::string& bundleName, const std::string& assetName, SoundCallBack callback,
                      const std::string& requesterName) {
        GetCached<Engine::AudioClip>(bundleName, assetName, std::move(callback), requesterName);
    }
    void GetSoundAsync(const std::string& bundleName, const std::string& assetName, SoundCallBack callback,
                       const std::string& requesterName) {
        GetCached<Engine::AudioClip>(bundleName, assetName, std::move(callback), requesterName);
    }
    Engine::AudioClip* GetSound(const std::string& bundleName, const std::string& assetName,
                                const std::string& requesterName) {
        return AssetBundleMgr::GetAsset<Engine::AudioClip>(bundleName, assetName, requesterName);
    }

    // --- direct getters: the open bundle or a synchronous open; no cache, no fallback ---
    Engine::Texture2D* GetRawImageSync(const std::string& assetBundleName, const std::string& assetName,
                                       const std::string& requesterName) {
        return AssetBundleMgr::GetAsset<Engine::Texture2D>(assetBundleName, assetName, requesterName);
    }
    Engine::Sprite* GetSprite(const std::string& bundleName, const std::string& assetName,
                              const std::string& requesterName) {
        return AssetBundleMgr::GetAsset<Engine::Sprite>(bundleName, assetName, requesterName);
    }
    // An atlas built from a folder of pictures (see "atlases" in bundle.json); its sprites by name.
    Engine::SpriteAtlas* GetSpriteAtlas(const std::string& bundleName, const std::string& assetName,
                                        const std::string& requesterName) {
        return AssetBundleMgr::GetAsset<Engine::SpriteAtlas>(bundleName, assetName, requesterName);
    }
    Engine::TextAsset* GetText(const std::string& bundleName, const std::string& assetName,
                               const std::string& requesterName) {
        return AssetBundleMgr::GetAsset<Engine::TextAsset>(bundleName, assetName, requesterName);
    }
    Engine::GameObject* GetSceneObject(const std::string& bundleName, const std::string& assetName,
                                       const std::string& requesterName) {
        return AssetBundleMgr::GetAsset<Engine::GameObject>(bundleName, assetName, requesterName);
    }

    // --- scenes ---
    // One callback slot: a later call replaces a callback still waiting.
    void LoadScene(const std::string& bundleName, const std::string& sceneName, int mode,
                   std::function<void()> callback, const std::string& requesterName);
    void UnloadScene(const std::string& sceneName);
    void UnloadAsset(const std::string& /*assetBundleName*/) {}

    // --- holders ---
    void ReleaseRequester(const std::string& requesterName);
    // Reports every holder still in the cache, then clears the picture caches.
    void Rest();

    // --- utilities ---
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    int64_t GetMillonTicks() const;
    // The text of a package data file (or any URL), read while the caller waits; none on failure.
    std::optional<std::string> GetStreamingPathStr(const std::string& path);
    // Open and close a game's Lua bundle through the Lua host.
    void LoadLuaModule(const std::string& module);
    void UnLoadLuaModule(const std::string& module);
    // The Lua host's bundle operations. The host sits above this library and registers them
    // when it is set up; without them the two calls above only log.
    static inline std::function<void(const std::string&)> luaModuleLoader;
    static inline std::function<void(const std::string&)> luaModuleUnloader;
    void PreLeadAsset(const std::string& assetBundleName, const std::string& requesterName) {
        AssetBundleMgr::PreLeadAsset(assetBundleName, requesterName);
    }

    // --- pictures by URL (the name is a file name under the writable data directory) ---
    void LoadImageOnly(const std::string& imageName, const std::string& imageUrl);
    void ClearLoadImage();
    void LoadImageFromLocalOrURL(const std::string& imageName, const std::string& imageUrl, ImageCallBack callback);
    void AddCatchImage(const std::string& imageName, std::shared_ptr<Engine::Texture2D> texture) {
        catchImage[imageName] = std::move(texture);
    }
#ifdef TOVELA_HAS_RAW_IMAGE
    // A frame task the caller starts: the picture from the writable data directory, else from
    // the package data directory (then kept in the writable one), shown on the widget.
    Engine::Task ShowRawImage(Engine::Ref<Engine::RawImage> widget, std::string rawImageName, bool setNativeSize);
#endif

    // --- internals, public for the binders and tests ---
    void AddCatch(const std::string& bundleName, const std::string& assetName, const std::string& holder,
                  Engine::Object* obj);
    Engine::Object* GetCatch(const std::string& bundleName, const std::string& assetName, const std::string& holder);
    template <class T>
    Engine::Task LoadObjAsync(std::string assetBundleName, std::string assetName, AssetCallBack<T> callback,
                              std::string requesterName);
    Engine::Task LoadSceneSync(std::string bundleName, std::string sceneName, int mode, std::string requesterName);
    void OnSceneLoaded(Engine::Scene* scene, Engine::LoadSceneMode mode);
    void OnImageLoaded(const std::string& imageName);

    void OnDestroy() override;

    // --- fields ---
    Engine::Ref<ImageLoader> imageLoaderTem;
    int LoadtImageTimeOut = 1;
    std::vector<ResCatch> list;
    bool canRemoteDownLoad = true;
    std::function<void()> loadSceneCallBack;
    int64_t standTicks = kUnixEpochTicks;
    std::map<std::string, Engine::Ref<ImageLoader>> onlyLoadImageDict;
    std::map<std::string, Engine::Ref<ImageLoader>> LoadImageDict;
    std::map<std::string, std::shared_ptr<Engine::Texture2D>> catchImage;
    std::map<std::string, int> retryLoadImage;
    int retryCount = 10;
    int loadImageRromURLTimeOut = 2;

    // The clock behind GetMillonTicks, in ticks since 0001-01-01 UTC; tests pin it.
    std::function<int64_t()> utcNowTicks;
    // How long GetStreamingPathStr may block on a request that is not a local file.
    static constexpr int kStreamingReadTimeoutSeconds = 10;

private:
    template <class T>
    void GetCached(const std::string& bundle, const std::string& asset, AssetCallBack<T> callback,
                   const std::string& requester);
    template <class T>
    void GetUncached(const std::string& bundle, const std::string& asset, AssetCallBack<T> callback,
                     const std::string& requester);
    ImageLoader* NewLoader(const std::string& imageName);
    // Where each scene-load subscription stands; ids let each handler drop its own.
    std::vector<int> sceneLoadedSubscriptions_;
};

// --- templates ---

template <class T>
void ResourcesManager::GetCached(const std::string& bundle, const std::string& asset, AssetCallBack<T> callback,
                                 const std::string& requester) {
    if (auto* cached = dynamic_cast<T*>(GetCatch(bundle, asset, requester))) {
        callback(cached, asset);
        return;
    }
    GetUncached<T>(bundle, asset, std::move(callback), requester);
}

template <class T>
void ResourcesManager::GetUncached(const std::string& bundle, const std::string& asset, AssetCallBack<T> callback,
                                   const std::string& requester) {
    if (T* found = AssetBundleMgr::GetAssetAsync<T>(bundle, asset, requester)) {
        callback(found, asset);
        return;
    }
    StartTask(LoadObjAsync<T>(bundle, asset, std::move(callback), requester));
}

// The asynchronous path: the local file, else the remote copy, then the asset from the bundle
// the manager now holds. Every path ends in exactly one call of `callback`.
template <class T>
Engine::Task ResourcesManager::LoadObjAsync(std::string assetBundleName, std::string assetName,
                                            AssetCallBack<T> callback, std::string requesterName) {
    auto local = AssetBundleMgr::LoadAssetBundleSync(assetBundleName, requesterName);
    if (local) co_await local;
    auto* localLoad = dynamic_cast<AssetBundleLoadAssetOperation*>(local.get());
    if (!localLoad || !localLoad->assetBundle) {
        auto* installed = InstalledContent::Current();
        std::string url = installed ? installed->DownloadUrl(assetBundleName) : std::string();
        AssetBundleMgr::OperationPtr remote;
        if (!url.empty()) remote = AssetBundleMgr::GetRemoteAssetBundle(url, assetBundleName, requesterName);
        if (!remote) {
            // Nothing can bring the bundle: it is open already without the asset, another request
            // is loading it, or the remote manifest does not list it. Waiting would never end.
            Engine::Log::Error("ResourcesManager: cannot load asset " + assetName + " of bundle " +
                               assetBundleName +
                               (url.empty() ? ": the remote manifest does not list the bundle"
                                            : ": the bundle is open without it or already being loaded"));
            callback(nullptr, assetName);
            co_return;
        }
        co_await remote;
        auto* download = static_cast<RemoteAssetBundleLoadOperation*>(remote.get());
        if (download->bytes) {
            // The installed content checks size and digest against the remote record and refuses
            // anything else, so a proxy's error page never becomes the installed bundle.
            std::string_view bytes(reinterpret_cast<const char*>(download->bytes->data()),
                                   download->bytes->size());
            if (auto* store = InstalledContent::Current()) store->StoreDownloaded(assetBundleName, bytes);
        }
    }
    T* asset = AssetBundleMgr::GetAsset<T>(assetBundleName, assetName, requesterName);
    if constexpr (std::is_same_v<T, Engine::Sprite> || std::is_same_v<T, Engine::Texture2D> ||
                  std::is_same_v<T, Engine::AudioClip>) {
        AddCatch(assetBundleName, assetName, requesterName, asset);
    }
    callback(asset, assetName);
}

}  // namespace Tovela
