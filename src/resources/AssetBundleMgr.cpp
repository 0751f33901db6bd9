/*
 * Opens bundles from disk at once or through operations, records who asked for them, and unloads
 * them by requester name. Both ways handle the dependencies before the bundle itself. The
 * synchronous open registers its record on the spot; a local asynchronous open puts the operation
 * and the name in two lists and is registered only when Tick sees it end and hands it to
 * ProcessFinishedOperation. The loaded map, those two lists and the manifest references are shared
 * static state. LoadABPath has to be set before Initialize, and Initialize has to succeed before
 * loads, because the dependency lists come from the manifest.
 */
#include "resources/AssetBundleMgr.h"

#include <algorithm>

#include "platform/bundle/AssetBundleCreateRequest.h"
#include "platform/engine/Log.h"
#include "resources/AssetBundleLoadAssetOperation.h"
#include "resources/InstalledContent.h"
#include "resources/RemoteAssetBundleLoadOperation.h"

namespace Tovela {

namespace {

// Joins like the engines' path helper: a rooted second part stands alone, an empty first part
// adds nothing, and exactly one separator goes between the two.
std::string CombinePath(const std::string& root, const std::string& name) {
    if (root.empty() || (!name.empty() && name.front() == '/')) return name;
    // Both "/data/" and "/data" joined with "ui" give "/data/ui".
    if (root.back() == '/') return root + name;
    return root + "/" + name;
}

}  // namespace

// --- LoadedMap ---

AssetBundleMgr::LoadedAssetBundlePtr AssetBundleMgr::LoadedMap::Find(const std::string& name) const {
    // The index holds positions in `entries_`, so the two must change together. The caller gets a
    // shared pointer, which keeps the record object alive even if the map drops it.
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : entries_[it->second].second;
}

bool AssetBundleMgr::LoadedMap::Add(const std::string& name, LoadedAssetBundlePtr record) {
    if (Contains(name)) return false;
    // The size is read before the append, so it is the new entry's position: with three entries
    // present, the newcomer gets 3.
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, std::move(record));
    return true;
}

void AssetBundleMgr::LoadedMap::RemoveAll(const std::vector<std::string>& names) {
    // Releasing requester after requester is common (a lobby leaving a game), so this keeps to
    // the entries from the first removed one on and builds no new index or name set.
    size_t first = entries_.size();
    // Erasing a name from the index marks its entry as removed for the pass below. Unknown or
    // repeated names are skipped; if none matches, `first` stays at the size and nothing moves.
    for (const std::string& name : names) {
        auto it = index_.find(name);
        if (it == index_.end()) continue;
        first = std::min(first, it->second);
        index_.erase(it);
    }
    size_t w = first;
    // Closes the gaps while keeping registration order. With A, B, C, D and B removed, `first` is
    // 1, C moves to position 1, D to 2, and the resize cuts the list to three.
    for (size_t r = first; r < entries_.size(); ++r) {
        auto it = index_.find(entries_[r].first);
        if (it == index_.end()) continue;  // removed
        it->second = w;
        if (w != r) entries_[w] = std::move(entries_[r]);
        ++w;
    }
    entries_.resize(w);
}

void AssetBundleMgr::LoadedMap::Clear() {
    entries_.clear();
    index_.clear();
}

// --- set-up and tear-down ---

bool AssetBundleMgr::Initialize() {
    // A second Initialize without Reset would otherwise leave the previous manifest bundle open.
    if (Engine::AssetBundle* old = m_ManifestBundle.Get()) old->Unload(true);
    // Both references are cleared before loading, so a failed Initialize leaves no manifest rather
    // than a stale one.
    m_ManifestBundle = nullptr;
    m_AssetBundleManifest = nullptr;

    std::string path = CombinePath(LoadABPath, Engine::AssetBundleManifest::kBundleName);
    Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromFile(path);
    if (!bundle) return false;
    auto* manifest = bundle->LoadAsset<Engine::AssetBundleManifest>(Engine::AssetBundleManifest::kAssetName);
    if (!manifest) {
        Engine::Log::Error("AssetBundleMgr.Initialize: " + path + " holds no \"" +
                           Engine::AssetBundleManifest::kAssetName + "\"");
        // The bundle has not been stored in a member yet, so it must be closed here or nothing
        // would hold it for a later unload.
        bundle->Unload(true);
        return false;
    }
    m_ManifestBundle = bundle;
    m_AssetBundleManifest = manifest;
    return true;
}

void AssetBundleMgr::Reset() {
    std::vector<std::string> requesters;
    // The names are copied out first because ReleaseRequester removes entries from this same map,
    // which would upset the iteration.
    for (const auto& [name, record] : m_LoadedAssetBundles)
        for (const std::string& r : record->requesterNameList) requesters.push_back(r);
    for (const std::string& r : requesters) ReleaseRequester(r);
    Engine::AssetBundle::UnloadAllAssetBundles(true);
}

void AssetBundleMgr::Clear() {
    m_LoadedAssetBundles.Clear();
    m_InProgressOperations.clear();
    m_DownloadingBundles.clear();
    m_AssetBundleManifest = nullptr;
    m_ManifestBundle = nullptr;
    // The root path goes too, so it must be set again before the next Initialize.
    LoadABPath.clear();
    SimulateAssetBundleInEditor = false;
}

// --- synchronous path ---

std::string AssetBundleMgr::BundlePath(const std::string& name) { return CombinePath(LoadABPath, name); }

std::vector<std::string> AssetBundleMgr::GetDependcies(const std::string& assetBundleName) {
    Engine::AssetBundleManifest* manifest = m_AssetBundleManifest.Get();
    if (!manifest) return {};
    return manifest->GetAllDependencies(assetBundleName);
}

void AssetBundleMgr::PreLeadAsset(const std::string& assetBundleName, const std::string& requesterName) {
    // The returned bundle can be ignored: its record stays in the loaded map under the requester,
    // where a later GetAsset finds it.
    LoadAssetBundle(assetBundleName, requesterName);
}

Engine::AssetBundle* AssetBundleMgr::LoadAssetBundle(const std::string& assetBundleName,
                                                     const std::string& requesterName) {
    std::unordered_set<std::string> visited;
    return LoadAssetBundle(assetBundleName, requesterName, visited);
}

// `visited` holds the names already tried in this open. Content builds may write bundles that
// depend on each other in a circle, and without it the recursion over dependencies would never
// end; it also keeps a failing dependency from being tried again by every bundle above it.
Engine::AssetBundle* AssetBundleMgr::LoadAssetBundle(const std::string& name, const std::string& requester,
                                                     std::unordered_set<std::string>& visited) {
    if (!m_AssetBundleManifest) {
        Engine::Log::Error(kNotInitialized);
        return nullptr;
    }
    // A null result does not always mean failure: an open bundle gives null as well, and has to be
    // fetched through the loaded map.
    if (m_LoadedAssetBundles.Contains(name)) return nullptr;
    if (!visited.insert(name).second) return nullptr;
    auto* installed = InstalledContent::Current();
    if (!installed || !installed->IsInstalled(name)) return nullptr;

    std::vector<std::string> dependencies = GetDependcies(name);
    std::string path = BundlePath(name);
    // Dependencies are registered under the same requester, so one release covers them too. Their
    // results are ignored: a dependency may already be open, and one that fails does not stop this
    // bundle from being tried.
    for (const std::string& dependency : dependencies) LoadAssetBundle(dependency, requester, visited);

    if (Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromFile(path)) {
        m_LoadedAssetBundles.Add(name, std::make_shared<LoadedAssetBundle>(name, bundle, requester));
        return bundle;
    }
    // Only a bundle without dependencies logs this line; for others the failure shows just as the
    // null result.
    if (dependencies.empty())
        Engine::Log::Error("加载报错 assetBundleName = " + name + "   loadPath = " + path);
    return nullptr;
}

Engine::Object* AssetBundleMgr::LoadAsset(const std::string& assetBundleName, const std::string& assetName,
                                          Engine::AssetKind kind, const std::string& requesterName) {
    // This gives null for a bundle that is already open, which is why GetAsset looks in the loaded
    // map first.
    Engine::AssetBundle* bundle = LoadAssetBundle(assetBundleName, requesterName);
    if (!bundle) return nullptr;
    return bundle->LoadAsset(assetName, kind);
}

Engine::Object* AssetBundleMgr::GetAsset(const std::string& assetBundleName, const std::string& assetName,
                                         Engine::AssetKind kind, const std::string& holderName) {
    // An open bundle serves the asset through its record, which is told the holder; otherwise the
    // holder becomes the requester of the new open.
    if (LoadedAssetBundlePtr record = m_LoadedAssetBundles.Find(assetBundleName))
        return record->GetAsset(assetName, kind, holderName);
    return LoadAsset(assetBundleName, assetName, kind, holderName);
}

AssetBundleMgr::LoadedAssetBundlePtr AssetBundleMgr::GetLoadedAssetBundle(const std::string& assetBundleName) {
    return m_LoadedAssetBundles.Find(assetBundleName);
}

// --- asynchronous operations ---

bool AssetBundleMgr::IsBusy(const std::string& name) {
    // `m_DownloadingBundles` lists local asynchronous opens as well as downloads. The synchronous
    // open does not consult it, so it can overtake a load in progress; ProcessFinishedOperation
    // settles that case.
    return m_LoadedAssetBundles.Contains(name) ||
           std::find(m_DownloadingBundles.begin(), m_DownloadingBundles.end(), name) !=
               m_DownloadingBundles.end();
}

void AssetBundleMgr::LoadDependencies(const std::string& assetBundleName, const std::string& requesterName) {
    // The top bundle's own name goes in first. If A and B depend on each other, loading A's
    // dependencies starts B, and B's dependency A is then skipped instead of being started as a
    // local open of its own.
    std::unordered_set<std::string> visited{assetBundleName};
    LoadDependencies(assetBundleName, requesterName, visited);
}

void AssetBundleMgr::LoadDependencies(const std::string& name, const std::string& requester,
                                      std::unordered_set<std::string>& visited) {
    if (!m_AssetBundleManifest) {
        Engine::Log::Error(kNotInitialized);
        return;
    }
    for (const std::string& dependency : GetDependcies(name)) LoadAssetBundleSync(dependency, requester, visited);
}

AssetBundleMgr::OperationPtr AssetBundleMgr::LoadAssetBundleSync(const std::string& assetBundleName,
                                                                 const std::string& requesterName) {
    std::unordered_set<std::string> visited;
    return LoadAssetBundleSync(assetBundleName, requesterName, visited);
}

// `visited` plays the same part as in the synchronous open. Every dependency of a dependency is
// also in the top bundle's complete list, so a name met twice has nothing left to start.
AssetBundleMgr::OperationPtr AssetBundleMgr::LoadAssetBundleSync(const std::string& name,
                                                                 const std::string& requester,
                                                                 std::unordered_set<std::string>& visited) {
    if (!visited.insert(name).second) return nullptr;
    LoadDependencies(name, requester, visited);
    // Checked after the dependencies, so any of them that is missing is started even when this
    // bundle is open or loading.
    if (IsBusy(name)) return nullptr;

    auto request = Engine::AssetBundle::LoadFromFileAsync(BundlePath(name));
    auto operation = std::make_shared<AssetBundleLoadAssetOperation>(name, std::move(request), requester);
    // The operation and its name are added together; Tick removes the first and
    // ProcessFinishedOperation the second. A name left behind would make IsBusy refuse later
    // loads.
    m_InProgressOperations.push_back(operation);
    m_DownloadingBundles.push_back(name);
    return operation;
}

AssetBundleMgr::OperationPtr AssetBundleMgr::GetRemoteAssetBundle(const std::string& loadPath,
                                                                  const std::string& assetBundleName,
                                                                  const std::string& requesterName) {
    // Must precede the busy check and the download: the dependencies are local opens, and the
    // bundle's own name is kept out of them.
    LoadDependencies(assetBundleName, requesterName);
    if (IsBusy(assetBundleName)) return nullptr;

    auto operation = RemoteAssetBundleLoadOperation::Start(assetBundleName, requesterName, loadPath);
    m_InProgressOperations.push_back(operation);
    m_DownloadingBundles.push_back(assetBundleName);
    return operation;
}

void AssetBundleMgr::Tick() {
    size_t i = 0;
    while (i < m_InProgressOperations.size()) {
        // A copy of the shared pointer, because the operation is still needed after its list entry
        // is erased.
        OperationPtr operation = m_InProgressOperations[i];
        if (operation->Advance()) {
            ++i;
            continue;
        }
        // The next operation slides into position `i`, so the index stays put: when b ends in a,
        // b, c at index 1, c is advanced next at index 1.
        m_InProgressOperations.erase(m_InProgressOperations.begin() + static_cast<std::ptrdiff_t>(i));
        ProcessFinishedOperation(operation);
    }
}

void AssetBundleMgr::ProcessFinishedOperation(const OperationPtr& operation) {
    auto forget = [](const std::string& name) {
        auto it = std::find(m_DownloadingBundles.begin(), m_DownloadingBundles.end(), name);
        if (it != m_DownloadingBundles.end()) m_DownloadingBundles.erase(it);
    };
    if (auto* remote = dynamic_cast<RemoteAssetBundleLoadOperation*>(operation.get())) {
        forget(remote->AssetBundleName);
        return;
    }
    auto* local = dynamic_cast<AssetBundleLoadAssetOperation*>(operation.get());
    if (!local) return;
    // The name is freed before the result is looked at, so a failed open can be started again.
    forget(local->AssetBundleName);
    Engine::AssetBundle* bundle = local->assetBundle.Get();
    if (!bundle) return;

    LoadedAssetBundlePtr existing = m_LoadedAssetBundles.Find(local->AssetBundleName);
    if (!existing) {
        m_LoadedAssetBundles.Add(local->AssetBundleName, std::make_shared<LoadedAssetBundle>(
                                                             local->AssetBundleName, bundle, local->RequesterName));
        return;
    }
    // A synchronous open registered the bundle while this load was under way. The first record
    // stays (assets may have been handed out from it already); this copy is unloaded, and the
    // requester that waited for it holds the bundle as if its own load had won.
    Engine::Log::Warning("AssetBundleMgr: " + local->AssetBundleName +
                         " was opened synchronously while it was loading; keeping the first copy");
    // Unloading is skipped when both point at the same bundle, since that would close the copy the
    // record still uses.
    if (existing->assetBundle.Get() != bundle) bundle->Unload(true);
    existing->AddRequesterName(local->RequesterName);
}

// --- release ---

void AssetBundleMgr::ReleaseRequester(const std::string& requesterName) {
    // Names are collected during the loop and removed after it, because RemoveAll shifts the
    // entries being walked. AbName must equal the map key, as it does for records registered here.
    std::vector<std::string> unloaded;
    for (const auto& [name, record] : m_LoadedAssetBundles)
        if (record->RemoveRequesterName(requesterName)) unloaded.push_back(record->AbName());
    m_LoadedAssetBundles.RemoveAll(unloaded);
}

}  // namespace Tovela
