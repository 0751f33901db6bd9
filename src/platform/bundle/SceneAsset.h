// A scene stored in a bundle. The bundle registers a scene provider while it is open, so
// `SceneManager::LoadScene(name)` finds its scenes by name (full path, file name or short name,
// as for any asset); loading builds a fresh copy of the stored objects each time.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace Engine {

class AssetBundle;
class Scene;

class SceneAsset : public Object {
public:
    static std::shared_ptr<SceneAsset> Create(const std::string& name, std::string json,
                                              AssetBundle* bundle);

    // Builds the stored objects into `scene`; false (and an error line) when the document is
    // broken, in which case nothing is added.
    bool BuildInto(Scene& scene) const;
    const std::string& json() const { return json_; }

protected:
    SceneAsset() = default;

private:
    std::string json_;
    Ref<AssetBundle> bundle_;
};

}  // namespace Engine
