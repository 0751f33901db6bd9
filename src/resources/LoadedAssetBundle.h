// One open bundle as the asset bundle manager tracks it: the engine's bundle object and the
// requester names that use it. The bundle stays open while any requester is listed; removing
// the last one unloads it with every asset taken from it.
//
// Not for: counting how often one requester asked (a name is listed once), nor for dependency
// bookkeeping (the manager opens dependencies as bundles of their own).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/AssetKind.h"
#include "platform/engine/Ref.h"

namespace Tovela {

class LoadedAssetBundle {
public:
    LoadedAssetBundle(std::string name, Engine::AssetBundle* bundle, const std::string& requesterName);

    // The asset of that name and kind. The requester is listed first, even when the asset turns
    // out to be missing; a miss logs the bundle's whole asset list, which is what a content
    // author needs to see to fix a misspelt name.
    Engine::Object* GetAsset(const std::string& assetName, Engine::AssetKind kind,
                             const std::string& requesterName);
    template <class T>
    T* GetAsset(const std::string& assetName, const std::string& requesterName) {
        return dynamic_cast<T*>(GetAsset(assetName, Engine::AssetKindOf<T>::value, requesterName));
    }

    // The list itself, not a copy: the monitor shows it live.
    std::vector<std::string>& GetRequestersName() { return requesterNameList; }
    // Adds a name unless it is listed already.
    void AddRequesterName(const std::string& requesterName);
    // True when the list became empty and the bundle was unloaded with its assets.
    bool RemoveRequesterName(const std::string& requesterName);

    const std::string& AbName() const { return abName; }

    Engine::Ref<Engine::AssetBundle> assetBundle;
    std::string atlas;
    std::vector<std::string> requesterNameList;

private:
    std::string abName;
};

}  // namespace Tovela
