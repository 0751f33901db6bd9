// The bundle manifest asset: the answer to "which bundles must be open before bundle N".
//
// It lives in the bundle "manifest" of a build as the asset "assetbundlemanifest" and is what
// the asset bundle manager asks before it opens a bundle. Names are bundle names as built
// (relative paths with "/"); an unknown name has no dependencies.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/BundleGraph.h"
#include "platform/engine/Object.h"

namespace Engine {

class AssetBundleManifest : public Object {
public:
    static constexpr const char* kBundleName = "manifest";
    static constexpr const char* kAssetName = "assetbundlemanifest";

    static std::shared_ptr<AssetBundleManifest> Create(BundleGraph graph);

    std::vector<std::string> GetAllAssetBundles() const { return graph_.GetAllAssetBundles(); }
    // The complete, transitive list, dependencies before their dependents.
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const {
        return graph_.GetAllDependencies(bundle);
    }
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const {
        return graph_.GetDirectDependencies(bundle);
    }

protected:
    AssetBundleManifest() = default;

private:
    BundleGraph graph_;
};

}  // namespace Engine
