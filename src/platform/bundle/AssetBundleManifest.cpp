/*
 * Wraps a finished bundle graph in a named, shared asset object.
 */
#include "platform/bundle/AssetBundleManifest.h"

namespace Engine {

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Create(BundleGraph graph) {
    // make_shared cannot reach the protected constructor, but it can construct this derived type.
    struct Made : AssetBundleManifest {};
    auto manifest = std::make_shared<Made>();
    manifest->SetName("AssetBundleManifest");
    manifest->graph_ = std::move(graph);
    return manifest;
}

}  // namespace Engine
