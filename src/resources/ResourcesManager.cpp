/*
 * Implements the asset cache, scene loading, script utilities and picture loading of the resources
 * manager. Cached assets are kept by their holders' names and leave the list when the last holder
 * is released. Pictures are looked for in memory, then on disk, then fetched by a loader object
 * that is tracked by name in one of two maps. Handlers that may fire later reach the manager
 * through a Ref, since it can be destroyed before them.
 */
#include "resources/ResourcesManager.h"

#include <chrono>

#include "platform/engine/Application.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebTransfers.h"
#include "resources/PictureFile.h"

namespace Tovela {

// --- cache ---

void ResourcesManager::AddCatch(const std::string& bundleName, const std::string& assetName,
                                const std::string& holder, Engine::Object* obj) {
    ResCatch entry(bundleName, assetName, obj);
    entry.holders.push_back(holder);
    list.push_back(std::move(entry));
}

// Null means either that no entry matches or that the entry's asset has been unloaded; GetCached
// treats both as a miss. A match lists the holder in both cases.
Engine::Object* ResourcesManager::GetCatch(const std::string& bundleName, const std::string& assetName,
                                           const std::string& holder) {
    for (ResCatch& entry : list) {
        if (entry.bundleName != bundleName || entry.assetName != assetName) continue;
        entry.AddHolder(holder);
        return entry.res.Get();
    }
    return nullptr;
}

void ResourcesManager::ReleaseRequester(const std::string& requesterName) {
    for (ResCatch& entry : list) entry.RemoveHolder(requesterName);
    // Walking from the back keeps the indices still to be visited valid after an erase. With three
    // entries the loop visits 2, 1, 0, and an empty list skips it, because `i` is tested before it
    // is decremented.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].holders.empty()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    AssetBundleMgr::ReleaseRequester(requesterName);
}

void ResourcesManager::Rest() {
    // Holders left at this point are only reported; the asset entries themselves stay in the list.
    for (const ResCatch& entry : list)
        for (const std::string& holder : entry.holders) Engine::Log::Error("注意这里" + holder + "没释放");
    ClearLoadImage();
}

// --- scenes ---

void ResourcesManager::LoadScene(const std::string& bundleName, const std::string& sceneName, int mode,
                                 std::function<void()> callback, const std::string& requesterName) {
    // Stored before the task starts, because OnSceneLoaded takes the callback from this slot.
    loadSceneCallBack = std::move(callback);
    StartTask(LoadSceneSync(bundleName, sceneName, mode, requesterName));
}

Engine::Task ResourcesManager::LoadSceneSync(std::string bundleName, std::string sceneName, int mode,
                                             std::string requesterName) {
    auto operation = AssetBundleMgr::LoadAssetBundleSync(bundleName, requesterName);
    if (operation) co_await operation;
    // Only 1 means additive; 0, 2 or any other value replaces the current scenes.
    auto loadMode = mode == 1 ? Engine::LoadSceneMode::Additive : Engine::LoadSceneMode::Single;
    // The engines put a scene in place on the frame after it is asked for; the handler
    // subscribed below then hears of it.
    Engine::SceneManager::LoadSceneAsync(sceneName, loadMode);
    // The id is known only once Add has returned, after the handler was built. Sharing the integer
    // lets the handler read the real id later; a plain copy would still hold 0.
    auto id = std::make_shared<int>(0);
    Engine::Ref<ResourcesManager> self(this);
    *id = Engine::SceneManager::sceneLoaded().Add([self, id](Engine::Scene* scene, Engine::LoadSceneMode m) {
        // Each subscription is dropped by its own call, as the handler unsubscribes once.
        Engine::SceneManager::sceneLoaded().Remove(*id);
        if (ResourcesManager* manager = self.Get()) {
            std::erase(manager->sceneLoadedSubscriptions_, *id);
            manager->OnSceneLoaded(scene, m);
        }
    });
    sceneLoadedSubscriptions_.push_back(*id);
}

void ResourcesManager::OnSceneLoaded(Engine::Scene* /*scene*/, Engine::LoadSceneMode /*mode*/) {
    if (!loadSceneCallBack) return;
    // The slot is emptied before the call, so the callback can itself call LoadScene without its
    // new callback being wiped afterwards. The explicit null is needed because a moved-from
    // std::function has no specified content.
    auto callback = std::move(loadSceneCallBack);
    loadSceneCallBack = nullptr;
    callback();
}

void ResourcesManager::UnloadScene(const std::string& sceneName) {
    Engine::SceneManager::UnloadSceneAsync(sceneName);
}

void ResourcesManager::OnDestroy() {
    // Removes handlers still waiting for a scene, so none stays registered with the engine after
    // this component.
    for (int id : sceneLoadedSubscriptions_) Engine::SceneManager::sceneLoaded().Remove(id);
    sceneLoadedSubscriptions_.clear();
}

// --- utilities ---

int64_t ResourcesManager::GetMillonTicks() const {
    int64_t now;
    if (utcNowTicks) {
        now = utcNowTicks();
    } else {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        // A tick is 100 ns, hence the division by 100, and the epoch constant shifts the Unix time
        // to the year 1 base that `standTicks` uses.
        now = kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    }
    // There are 10,000 ticks in a millisecond: one second after the default base is 10,000,000
    // ticks, which gives 1000.
    return (now - standTicks) / 10000;
}

std::optional<std::string> ResourcesManager::GetStreamingPathStr(const std::string& path) {
    auto request = Engine::WebRequest::Get(path);
    request->SetTimeout(kStreamingReadTimeoutSeconds);
    request->SendWebRequest();
    if (request->isNetworkError() || request->isHttpError()) return std::nullopt;
    // A local file is read when sent; anything else is driven here while the caller waits,
    // bounded by the request's time-out.
    // The deadline also covers a call made while the transfer layer is pumping (from a web
    // callback), when the pump below cannot drive curl and its time-out would never fire.
    auto& transfers = Engine::WebTransfers::Get();
    // One second longer than the request's own time-out, 11 against 10, so that time-out normally
    // ends the wait first. The steady clock is unaffected by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStreamingReadTimeoutSeconds + 1);
    while (!request->IsDone()) {
        if (std::chrono::steady_clock::now() > deadline) {
            request->Abort();
            break;
        }
        transfers.Pump();
        // Checked again because the pump may just have finished the request, and waiting then
        // would only delay the caller.
        if (!request->IsDone()) transfers.WaitForActivity(50);
    }
    if (!request->IsDone() || request->isNetworkError() || request->isHttpError()) return std::nullopt;
    return request->text();
}

void ResourcesManager::LoadLuaModule(const std::string& module) {
    // The call runs on a local copy, so the function stays alive even if the registered one is
    // replaced meanwhile.
    if (auto load = luaModuleLoader) return load(module);
    Engine::Log::Error("ResourcesManager.LoadLuaModule: no Lua host (" + module + ")");
}

void ResourcesManager::UnLoadLuaModule(const std::string& module) {
    if (auto unload = luaModuleUnloader) return unload(module);
    Engine::Log::Error("ResourcesManager.UnLoadLuaModule: no Lua host (" + module + ")");
}

// --- pictures ---

ImageLoader* ResourcesManager::NewLoader(const std::string& imageName) {
    ImageLoader* loader = nullptr;
    if (ImageLoader* tem = imageLoaderTem.Get()) {
        loader = Engine::Object::Instantiate<ImageLoader>(tem, transform());
    } else {
        // Without a template from the scene, a loader with the default settings does the job.
        Engine::GameObject* go = Engine::GameObject::Create(imageName, transform());
        loader = go->AddComponent<ImageLoader>();
    }
    if (!loader) return nullptr;
    loader->gameObject()->SetName(imageName);
    // Activated explicitly, so that the loader does not depend on the active state of its
    // template.
    loader->gameObject()->SetActive(true);
    return loader;
}

void ResourcesManager::LoadImageFromLocalOrURL(const std::string& imageName, const std::string& imageUrl,
                                               ImageCallBack callback) {
    if (auto it = catchImage.find(imageName); it != catchImage.end()) {
        if (callback) callback(it->second);
        return;
    }
    auto path = PictureFile::PathOf(imageName, "ResourcesManager.LoadImageFromLocalOrURL");
    if (!path) return;
    if (PictureFile::Exists(*path)) {
        if (auto bytes = PictureFile::Read(*path)) {
            if (auto texture = PictureFile::Decode(*bytes)) {
                if (callback) callback(texture);
                // Later requests for this name are answered from memory until ClearLoadImage runs
                // or the entry is replaced.
                catchImage[imageName] = texture;
                return;
            }
        }
    }
    if (LoadImageDict.count(imageName)) return;

    ImageLoader* loader = NewLoader(imageName);
    if (!loader) return;
    loader->imageUrl = imageUrl;
    loader->imageName = imageName;
    loader->timeOut = LoadtImageTimeOut;
    LoadImageDict[imageName] = loader;
    loader->StartTask(loader->StartLoadImage(imageName, imageUrl, std::move(callback)));
}

void ResourcesManager::LoadImageOnly(const std::string& imageName, const std::string& imageUrl) {
    auto path = PictureFile::PathOf(imageName, "ResourcesManager.LoadImageOnly");
    if (!path) return;
    // A prefetch of the same name already under way is left to finish; a second loader would
    // take its slot in the map and never be destroyed.
    if (PictureFile::Exists(*path) || LoadImageDict.count(imageName) || onlyLoadImageDict.count(imageName)) return;

    ImageLoader* loader = NewLoader(imageName);
    if (!loader) return;
    // Registered before the load starts, because OnImageLoaded ignores names missing from this map
    // and would then leave the loader undestroyed.
    onlyLoadImageDict[imageName] = loader;
    Engine::Ref<ResourcesManager> self(this);
    loader->LoadImageOnly(imageName, imageUrl, LoadtImageTimeOut, [self](const std::string& name) {
        if (ResourcesManager* manager = self.Get()) manager->OnImageLoaded(name);
    });
}

void ResourcesManager::OnImageLoaded(const std::string& imageName) {
    auto it = onlyLoadImageDict.find(imageName);
    if (it == onlyLoadImageDict.end()) return;
    // The loader may already be gone, in which case only the map entry is left to drop.
    if (ImageLoader* loader = it->second.Get()) Engine::Object::Destroy(loader->gameObject());
    onlyLoadImageDict.erase(it);
}

// Destroys the loaders of both maps and lets go of the cached textures. A texture lives on while
// someone else shares it, and the picture files stay on disk, so a later request can decode them
// again.
void ResourcesManager::ClearLoadImage() {
    for (auto& [name, loader] : LoadImageDict)
        if (ImageLoader* l = loader.Get()) Engine::Object::Destroy(l->gameObject());
    LoadImageDict.clear();
    for (auto& [name, loader] : onlyLoadImageDict)
        if (ImageLoader* l = loader.Get()) Engine::Object::Destroy(l->gameObject());
    onlyLoadImageDict.clear();
    catchImage.clear();
}

}  // namespace Tovela

#ifdef TOVELA_HAS_RAW_IMAGE
namespace Tovela {

namespace {
void Show(Engine::RawImage* widget, const std::shared_ptr<Engine::Texture2D>& texture, bool setNativeSize) {
    // The texture is set first, so the widget does not become active with its previous picture and
    // the native size is taken from the new one.
    widget->texture = texture;
    widget->gameObject()->SetActive(true);
    if (setNativeSize) widget->SetNativeSize();
}
}  // namespace

// The widget is passed as a Ref and tested just before use, because it can be destroyed while the
// package file is being read.
Engine::Task ResourcesManager::ShowRawImage(Engine::Ref<Engine::RawImage> widget, std::string rawImageName,
                                            bool setNativeSize) {
    auto local = PictureFile::PathOf(rawImageName, "ResourcesManager.ShowRawImage");
    if (!local) co_return;
    // An existing file settles the source: if it cannot be read or decoded, the error is logged
    // and the package copy is not tried.
    if (PictureFile::Exists(*local)) {
        std::string error;
        if (auto bytes = PictureFile::Read(*local, &error)) {
            auto texture = PictureFile::Decode(*bytes);
            if (!texture) Engine::Log::Error("ShowRawImage: " + *local + " is not a picture");
            else if (widget) Show(widget.Get(), texture, setNativeSize);
        } else {
            Engine::Log::Error("ShowRawImage: " + error);
        }
    } else {
        std::string packagePath = Engine::Application::streamingAssetsPath() + "/" + rawImageName;
        auto request = Engine::WebRequest::Get(packagePath);
        co_await request->SendWebRequest();
        if (request->isNetworkError() || request->isHttpError()) {
            Engine::Log::Error("ShowRawImage: cannot read " + packagePath + ": " + request->error());
        } else if (auto texture = PictureFile::Decode(request->data())) {
            // Stored even when the widget has gone, so the next request finds the picture in the
            // writable directory.
            PictureFile::Write(*local, request->data());
            if (widget) Show(widget.Get(), texture, setNativeSize);
        } else {
            Engine::Log::Error("ShowRawImage: " + packagePath + " is not a picture");
        }
    }
    // Apart from a refused name, which returns at once, each path finishes a frame later, whether
    // or not a picture was shown.
    co_await Engine::NextFrame();
}

}  // namespace Tovela
#endif
