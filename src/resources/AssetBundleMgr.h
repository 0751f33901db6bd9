// The process-wide owner of every opened asset bundle.
//
// It reads the bundle manifest, opens a bundle together with its dependencies, keeps one
// `LoadedAssetBundle` per open bundle with the requester names that use it, hands out assets by
// bundle name, asset name and kind, and unloads a bundle when its last requester releases it.
// Besides the synchronous open it offers two awaitable operations: an asynchronous open of the
// local file and a download of the bundle's bytes from the remote asset server.
//
// Ownership rules a caller must know:
// - A requester is added to a bundle only by the open that registers it or by `GetAsset`; an
//   open of a bundle that is already open (a shared dependency, say) does not add it. Releasing
//   a requester therefore unloads every bundle it opened, even one that another requester's
//   bundle still depends on; hold what you use through `GetAsset`.
// - Bundles are read from `LoadABPath` (the writable data directory) only.
// - `Tick` must run once per frame before frame tasks resume (the launcher calls it from its
//   per-frame tick, which the engine runs before tasks): a task that awaits an operation relies
//   on the operation's result being stored and its bundle registered when it wakes.
//
// Not for: typed caching or callbacks (the resources manager does that), nor for Lua bundles
// (the Lua host opens those itself). All state is static; main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/AssetBundleManifest.h"
#include "platform/bundle/AssetKind.h"
#include "platform/engine/Ref.h"
#include "resources/AssetBundleLoadOperation.h"
#include "resources/LoadedAssetBundle.h"

namespace Tovela {

class AssetBundleMgr {
public:
    using LoadedAssetBundlePtr = std::shared_ptr<LoadedAssetBundle>;
    using OperationPtr = std::shared_ptr<AssetBundleLoadOperation>;

    // Bundle name -> record, enumerated in the order the bundles were registered.
    class LoadedMap {
    public:
        using Entry = std::pair<std::string, LoadedAssetBundlePtr>;
        LoadedAssetBundlePtr Find(const std::string& name) const;
        bool Contains(const std::string& name) const { return index_.count(name) != 0; }
        // False, and nothing changes, when the name is taken.
        bool Add(const std::string& name, LoadedAssetBundlePtr record);
        void RemoveAll(const std::vector<std::string>& names);
        void Clear();
        size_t size() const { return entries_.size(); }
        bool empty() const { return entries_.empty(); }
        std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
        std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    private:
        std::vector<Entry> entries_;
        std::unordered_map<std::string, size_t> index_;
    };

    static constexpr const char* kNotInitialized =
        "Please initialize AssetBundleManifest by calling AssetBundleMgr.Initialize()";

    // Development switch; nothing in the client turns it on.
    static inline bool SimulateAssetBundleInEditor = false;
    // The bundle root. The launcher sets it to the writable data directory before Initialize.
    static inline std::string LoadABPath;

    static const LoadedMap& LoadedAssetBundles() { return m_LoadedAssetBundles; }
    static const std::vector<OperationPtr>& InProgressOperations() { return m_InProgressOperations; }
    static const std::vector<std::string>& DownloadingBundles() { return m_DownloadingBundles; }
    static Engine::AssetBundleManifest* AssetBundleManifest() { return m_AssetBundleManifest.Get(); }

    // Loads the manifest from the bundle root. False when its bundle cannot be opened or holds
    // no manifest; the manifest then stays unset and loads log kNotInitialized.
    static bool Initialize();
    // Releases every requester, then unloads every bundle of the process (the manifest's too).
    // Operations in progress are left to finish; the next Initialize replaces the manifest.
    static void Reset();

    static void PreLeadAsset(const std::string& assetBundleName, const std::string& requesterName);
    // Opens the bundle and its dependencies now. None when the bundle is open already (the
    // requester is not added then), when the local manifest does not list it, or when its file
    // cannot be opened.
    static Engine::AssetBundle* LoadAssetBundle(const std::string& assetBundleName,
                                                const std::string& requesterName);
    // Opens the bundle now and takes the asset from it; serves only bundles not open yet.
    static Engine::Object* LoadAsset(const std::string& assetBundleName, const std::string& assetName,
                                     Engine::AssetKind kind, const std::string& requesterName);
    // The asset from the open bundle (adding the holder), else from a fresh synchronous open.
    static Engine::Object* GetAsset(const std::string& assetBundleName, const std::string& assetName,
                                    Engine::AssetKind kind, const std::string& holderName);

    template <class T>
    static T* LoadAsset(const std::string& assetBundleName, const std::string& assetName,
                        const std::string& requesterName) {
        return dynamic_cast<T*>(
            LoadAsset(assetBundleName, assetName, Engine::AssetKindOf<T>::value, requesterName));
    }
    template <class T>
    static T* GetAsset(const std::string& assetBundleName, const std::string& assetName,
                       const std::string& holderName) {
        return dynamic_cast<T*>(
            GetAsset(assetBundleName, assetName, Engine::AssetKindOf<T>::value, holderName));
    }
    // The same synchronous lookup; the name pairs with the asynchronous getters of the scripts.
    template <class T>
    static T* GetAssetAsync(const std::string& assetBundleName, const std::string& assetName,
                            const std::string& holderName) {
        return GetAsset<T>(assetBundleName, assetName, holderName);
    }

    // Starts asynchronous local opens of every dependency that is neither open nor loading.
    static void LoadDependencies(const std::string& assetBundleName, const std::string& requesterName);
    // Starts an asynchronous open of the local file (after its dependencies'). None when the
    // bundle is open or an operation for it is in progress already.
    static OperationPtr LoadAssetBundleSync(const std::string& assetBundleName,
                                            const std::string& requesterName);
    // Starts a download of the bundle's bytes (its dependencies are opened locally). None when
    // the bundle is open or an operation for it is in progress already. The bundle is not
    // registered when the download ends: the caller stores the bytes and opens the file.
    static OperationPtr GetRemoteAssetBundle(const std::string& loadPath,
                                             const std::string& assetBundleName,
                                             const std::string& requesterName);

    static LoadedAssetBundlePtr GetLoadedAssetBundle(const std::string& assetBundleName);
    // Every bundle that must be open before this one, dependencies first; empty without a
    // manifest or for a bundle without dependencies.
    static std::vector<std::string> GetDependcies(const std::string& assetBundleName);

    static void ProcessFinishedOperation(const OperationPtr& operation);
    // Advances every operation in progress and retires those that ended, in start order.
    static void Tick();

    // Drops the requester from every bundle and unloads those no requester holds any more.
    static void ReleaseRequester(const std::string& requesterName);
    static void ReleaseAsset() {}

    // Forgets all state, operations and manifest included, without unloading anything. For the
    // end of the process and for tests that reset the engine between cases.
    static void Clear();

private:
    static Engine::AssetBundle* LoadAssetBundle(const std::string& name, const std::string& requester,
                                                std::unordered_set<std::string>& visited);
    static OperationPtr LoadAssetBundleSync(const std::string& name, const std::string& requester,
                                            std::unordered_set<std::string>& visited);
    static void LoadDependencies(const std::string& name, const std::string& requester,
                                 std::unordered_set<std::string>& visited);
    static bool IsBusy(const std::string& name);
    static std::string BundlePath(const std::string& name);

    static inline LoadedMap m_LoadedAssetBundles;
    static inline std::vector<OperationPtr> m_InProgressOperations;
    static inline std::vector<std::string> m_DownloadingBundles;
    static inline Engine::Ref<Engine::AssetBundleManifest> m_AssetBundleManifest;
    static inline Engine::Ref<Engine::AssetBundle> m_ManifestBundle;  // not in the loaded map
};

}  // namespace Tovela
