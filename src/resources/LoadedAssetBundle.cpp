/*
 * Ties the lifetime of an open bundle to a list of distinct requester names. The constructor lists
 * the first one, GetAsset lists its caller before looking anything up, and RemoveRequesterName
 * unloads the bundle once no name is left. The bundle is looked up through its Ref at each use, so
 * GetAsset returns null when the engine object is already gone.
 */
#include "resources/LoadedAssetBundle.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace Tovela {

LoadedAssetBundle::LoadedAssetBundle(std::string name, Engine::AssetBundle* bundle,
                                     const std::string& requesterName)
    : assetBundle(bundle), abName(std::move(name)) {
    requesterNameList.push_back(requesterName);
}

void LoadedAssetBundle::AddRequesterName(const std::string& requesterName) {
    if (std::find(requesterNameList.begin(), requesterNameList.end(), requesterName) ==
        requesterNameList.end())
        requesterNameList.push_back(requesterName);
}

Engine::Object* LoadedAssetBundle::GetAsset(const std::string& assetName, Engine::AssetKind kind,
                                            const std::string& requesterName) {
    AddRequesterName(requesterName);
    Engine::AssetBundle* bundle = assetBundle.Get();
    if (!bundle) return nullptr;
    if (Engine::Object* asset = bundle->LoadAsset(assetName, kind)) return asset;

    std::string listText = "{\n";
    for (const std::string& name : bundle->GetAllAssetNames()) listText += name + "\n";
    listText += "}";
    Engine::Log::Error(bundle->name() + "加载资源" + assetName + "失败  里面的资源有" + listText);
    return nullptr;
}

bool LoadedAssetBundle::RemoveRequesterName(const std::string& requesterName) {
    // Names are not counted: if A asked three times and B once, removing A once leaves only B and
    // returns false, and removing B then unloads the bundle and returns true.
    std::erase(requesterNameList, requesterName);
    if (!requesterNameList.empty()) return false;
    if (Engine::AssetBundle* bundle = assetBundle.Get()) bundle->Unload(true);
    return true;
}

}  // namespace Tovela
