// Scenes and their loading. A scene is a named set of root objects. Scenes are built by
// providers (code that fills a new scene given its name; bundles register one for the scenes
// they carry). Loading in single mode unloads every scene except the keep-alive one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Event.h"

namespace Engine {

class GameObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

class Scene {
public:
    explicit Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    std::vector<GameObject*> GetRootGameObjects() const;
    // Moves a detached tree (built as a template) into this scene as it is, without copying,
    // and runs its activation hooks. Scene providers build content this way so that every
    // field is set before Awake runs.
    GameObject* AddRootObject(std::shared_ptr<GameObject> detached);

private:
    friend class Runtime;
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class Object;
    std::string name_;
    int handle_;
    bool loaded_ = true;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

class SceneManager {
public:
    // Fills `scene` with the content of the scene `name`; false when it does not know the name.
    using Provider = std::function<bool(const std::string& name, Scene& scene)>;

    static int AddProvider(Provider provider);
    static void RemoveProvider(int id);

    static Scene* CreateScene(const std::string& name);
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(const std::string& name);
    static int sceneCount();  // loaded scenes, the keep-alive scene excluded
    static Scene* GetSceneAt(int index);

    // Loads at once; false (and an error line) when no provider knows the name.
    static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads on the next frame; the operation finishes when the scene is in place. Returns null
    // (and logs an error) when no provider knows the name.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's objects on the next frame; null when no such scene is loaded.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

    static Event<Scene*, LoadSceneMode>& sceneLoaded();
    static Event<Scene*>& sceneUnloaded();
};

}  // namespace Engine
