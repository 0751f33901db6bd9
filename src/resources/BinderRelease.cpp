/*
 * Passes a requester's release to whichever manager should handle it, and does nothing while the
 * simulation switch is on.
 */
#include "resources/BinderRelease.h"

#include "resources/AssetBundleMgr.h"
#include "resources/ResourcesManager.h"

namespace Tovela {

void BinderRelease::Release(const std::string& requesterName) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) return;
    if (ResourcesManager::HasInstance())
        ResourcesManager::Instance()->ReleaseRequester(requesterName);
    else
        AssetBundleMgr::ReleaseRequester(requesterName);
}

}  // namespace Tovela
