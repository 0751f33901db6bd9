/*
 * Creates, fills, swaps and unloads scenes, while Runtime owns them and tracks the active one. A
 * load asks the registered providers in turn to fill a new scene, then in Single mode removes the
 * scenes that were there before, and finally raises the loaded event. The async variants post the
 * same work to the next Pump phase and finish their operation afterwards. The keep-alive scene is
 * hidden from lookups, counts and unloading.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Engine {

namespace {
struct ProviderEntry {
    int id;
    SceneManager::Provider fn;
};
std::vector<ProviderEntry>& Providers() {
    // Built on first use, so providers can register during another file's static initialisation.
    static std::vector<ProviderEntry> list;
    return list;
}
int nextProviderId = 0;

Event<Scene*, LoadSceneMode>& LoadedEvent() {
    static Event<Scene*, LoadSceneMode> e;
    return e;
}
Event<Scene*>& UnloadedEvent() {
    static Event<Scene*> e;
    return e;
}

// Fills a new scene from the first provider that knows the name. The new scene is the active
// one while it is filled, so objects created by the provider land in it.
Scene* BuildScene(const std::string& name) {
    auto& rt = Runtime::Get();
    Scene* previous = rt.ActiveScene();
    Scene* scene = rt.NewScene(name);
    rt.SetActiveScene(scene);
    bool built = false;
    // Iterates over a copy, because a provider may add or remove providers while it runs.
    auto providers = Providers();
    for (auto& p : providers) {
        if (p.fn && p.fn(name, *scene)) {
            built = true;
            break;
        }
    }
    // Destroys whatever the providers left in the scene. Removing the active scene makes Runtime
    // choose a replacement, which the next line overrides with the previous one.
    if (!built) rt.RemoveScene(scene);
    rt.SetActiveScene(previous);
    if (!built) return nullptr;
    return scene;
}

bool LoadNow(const std::string& name, LoadSceneMode mode) {
    auto& rt = Runtime::Get();
    // Collected before building, so the new scene is not in the list and a failed load leaves the
    // old scenes untouched.
    std::vector<Scene*> old;
    if (mode == LoadSceneMode::Single)
        for (auto& s : rt.scenes())
            if (s.get() != rt.KeepAliveScene()) old.push_back(s.get());
    Scene* scene = BuildScene(name);
    if (!scene) {
        Log::Error("Scene '" + name + "' couldn't be loaded because no scene provider knows it");
        return false;
    }
    if (mode == LoadSceneMode::Single) {
        rt.SetActiveScene(scene);  // so removing the old active scene does not pick a stand-in
        for (Scene* s : old) {
            // Raised before removal, while listeners can still read the scene and its objects.
            UnloadedEvent().Invoke(s);
            rt.RemoveScene(s);
        }
    }
    LoadedEvent().Invoke(scene, mode);
    return true;
}
}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_)
        if (!r->IsDestroyed()) out.push_back(r.get());
    return out;
}

GameObject* Scene::AddRootObject(std::shared_ptr<GameObject> detached) {
    if (!detached || detached->IsDestroyed() || detached->transform()->parent()) return nullptr;
    detached->template_ = false;
    // Scene and root list are set before activation spreads, so code it triggers finds the object
    // in place.
    detached->scene_ = this;
    roots_.push_back(detached);
    detached->PropagateActive(true);
    return detached.get();
}

int SceneManager::AddProvider(Provider provider) {
    int id = ++nextProviderId;
    Providers().push_back({id, std::move(provider)});
    return id;
}

void SceneManager::RemoveProvider(int id) {
    std::erase_if(Providers(), [id](const ProviderEntry& e) { return e.id == id; });
}

Scene* SceneManager::CreateScene(const std::string& name) { return Runtime::Get().NewScene(name); }

Scene* SceneManager::GetActiveScene() { return Runtime::Get().ActiveScene(); }

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->isLoaded() || scene == Runtime::Get().KeepAliveScene()) return false;
    Runtime::Get().SetActiveScene(scene);
    return true;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    // Names need not be unique: the first match in creation order wins.
    for (auto& s : Runtime::Get().scenes())
        if (s->name() == name && s.get() != Runtime::Get().KeepAliveScene()) return s.get();
    return nullptr;
}

// Leaves out the keep-alive scene: a fresh runtime holds two scenes and reports 1.
int SceneManager::sceneCount() { return static_cast<int>(Runtime::Get().scenes().size()) - 1; }

Scene* SceneManager::GetSceneAt(int index) {
    int i = 0;
    for (auto& s : Runtime::Get().scenes()) {
        if (s.get() == Runtime::Get().KeepAliveScene()) continue;
        // With keep-alive, A and B, index 1 passes A at 0 and returns B; a negative or too large
        // index gives null.
        if (i++ == index) return s.get();
    }
    return nullptr;
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) { return LoadNow(name, mode); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    // An unknown name is reported when the load runs; the operation still finishes.
    auto op = std::make_shared<AsyncOperation>();
    op->SetProgress(0.1f);
    // Kept alive by the posted call: a caller that drops the operation still gets its scene.
    Runtime::Get().PostToPump([op, name, mode] {
        LoadNow(name, mode);
        op->Finish();
    });
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    Scene* scene = GetSceneByName(name);
    if (!scene) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    // The handle is kept instead of the pointer, since the scene may be gone by the Pump phase.
    // Handles count upwards, so a stale one matches nothing and the operation still finishes.
    int handle = scene->handle();
    Runtime::Get().PostToPump([op, handle] {
        auto& rt = Runtime::Get();
        for (auto& s : rt.scenes()) {
            if (s->handle() == handle) {
                Scene* target = s.get();
                UnloadedEvent().Invoke(target);
                rt.RemoveScene(target);
                // RemoveScene erases from the vector being walked, so the loop must end here.
                break;
            }
        }
        op->Finish();
    });
    return op;
}

Event<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() { return LoadedEvent(); }
Event<Scene*>& SceneManager::sceneUnloaded() { return UnloadedEvent(); }

}  // namespace Engine
