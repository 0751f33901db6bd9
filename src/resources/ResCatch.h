// One entry of the resources manager's asset cache: an asset taken from a bundle and the
// requester names holding it. The asset is not owned here: when its bundle is unloaded the
// entry's `res` reads as null.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace Tovela {

class ResCatch {
public:
    ResCatch(std::string bundle, std::string asset, Engine::Object* obj)
        : bundleName(std::move(bundle)), assetName(std::move(asset)), res(obj) {}

    // An empty name holds nothing, so a release under an empty name cannot drop a real holder.
    void AddHolder(const std::string& holder) {
        if (holder.empty()) return;
        if (std::find(holders.begin(), holders.end(), holder) == holders.end()) holders.push_back(holder);
    }
    void RemoveHolder(const std::string& holder) {
        if (holder.empty()) return;
        auto it = std::find(holders.begin(), holders.end(), holder);
        if (it != holders.end()) holders.erase(it);
    }

    std::string bundleName;
    std::string assetName;
    Engine::Ref<Engine::Object> res;
    std::vector<std::string> holders;
};

}  // namespace Tovela
