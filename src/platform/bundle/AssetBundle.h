// Asset bundles: zip archives of assets that the content build writes and the client opens.
//
// A bundle is opened from a file (synchronously, or as a request a frame task can await) or
// from bytes in memory, hands out its assets by name and kind, and is unloaded with or without
// the assets already taken from it. Every open bundle is known to the engine, so all of them
// can be unloaded at once (a content restart does this).
//
// What it is for: content shipped and downloaded as bundles (pictures, sounds, scripts, object
// templates, scenes, the bundle manifest). What it is not for: anything that needs writing back;
// bundles are read-only, and the content build (`BundleWriter`) is the only writer.
//
// Ownership: the engine owns open bundles, and a bundle owns the assets loaded from it. Callers
// keep raw pointers for the length of a call and `Ref<T>` for longer; both read as null once the
// bundle is unloaded with its assets. A component field that holds an asset strongly
// (`std::shared_ptr<Sprite>`) keeps it alive after `Unload(false)`; an asset nobody holds goes
// with the bundle. Bytes of an asset are read from the archive only when it is first loaded; a
// second `LoadAsset` of the same asset gives the same object. The engine's `Runtime::Reset` does
// not close bundles: tests that open bundles unload them (`UnloadAllAssetBundles(true)`).
//
// Bad input: a file that is missing, truncated or not a zip archive, or whose index lies about
// its entries, gives nullptr and one error line naming the file and the fault. An entry whose
// bytes are damaged fails at `LoadAsset` with an error line, and the bundle stays usable.
// Main thread only.
#pragma once

#include <map>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/AssetKind.h"
#include "platform/bundle/BundleIndex.h"
#include "platform/engine/Object.h"

namespace Engine {

class Font;

class AssetBundleCreateRequest;
struct BundleArchive;

class AssetBundle : public Object {
public:
    ~AssetBundle() override;

    // nullptr (and an error line) when the file cannot be opened as a bundle.
    static AssetBundle* LoadFromFile(const std::string& path);
    static AssetBundle* LoadFromMemory(std::vector<uint8_t> bytes);
    // The bundle is opened at the start of the next frame; until then `IsDone()` is false.
    // A failed open ends the request with `assetBundle()` null.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<uint8_t> bytes);

    // Every bundle that is open, in the order they were opened.
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    // Unloads every open bundle; with `unloadAllObjects` the assets loaded from them too.
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    // The asset of that name and kind (lookup rules in BundleIndex.h), or nullptr when the bundle
    // has none (no log line: callers decide whether a miss is an error) or its bytes are damaged
    // (an error line).
    Object* LoadAsset(std::string_view assetName, AssetKind kind);
    template <class T>
    T* LoadAsset(std::string_view assetName) {
        return static_cast<T*>(LoadAsset(assetName, AssetKindOf<T>::value));
    }
    // The same asset held strongly, for callers that keep it past the bundle's unload.
    template <class T>
    std::shared_ptr<T> LoadAssetShared(std::string_view assetName) {
        T* asset = LoadAsset<T>(assetName);
        return asset ? std::static_pointer_cast<T>(asset->shared_from_this()) : nullptr;
    }

    bool Contains(std::string_view assetName) const;
    // The names of all assets as built, in index order.
    std::vector<std::string> GetAllAssetNames() const;
    // The names of the scenes the bundle holds (the scene manager loads them by these names).
    std::vector<std::string> GetAllScenePaths() const;
    const BundleIndex& index() const { return index_; }
    // The file the bundle was opened from; empty for a bundle opened from memory.
    const std::string& path() const { return path_; }

    // Closes the archive and forgets the bundle; handles to the bundle read as null, and the
    // object itself may be freed at once, so a raw pointer to it is not to be used afterwards.
    // With `unloadAllLoadedObjects` every asset loaded from it is destroyed (handles to them read
    // as null); without, the assets that something holds strongly stay usable.
    void Unload(bool unloadAllLoadedObjects);
    bool IsLoaded() const { return archive_ != nullptr; }

    // The largest entry a bundle may inflate, as a guard against archives that claim gigabytes.
    static uint64_t maxAssetBytes();
    static void SetMaxAssetBytes(uint64_t bytes);

protected:
    AssetBundle();
    // Destroying a bundle object unloads it, keeping the assets that are held elsewhere.
    void DestroyNow() override;

private:
    friend class AssetBundleCreateRequest;
    friend class SceneAsset;
    struct LoadedAsset {
        std::string key;  // asset name or, for pictures shared by sprites, the entry
        AssetKind kind;
        std::shared_ptr<Object> object;
    };

    static AssetBundle* OpenFile(const std::string& path);
    static AssetBundle* OpenMemory(std::vector<uint8_t> bytes);
    static AssetBundle* Open(std::unique_ptr<BundleArchive> archive, const std::string& path,
                             const std::string& source);
    std::shared_ptr<Object> Build(const BundleAssetInfo& info, AssetKind requested);
    std::shared_ptr<Object> BuildTemplate(const BundleAssetInfo& info);
    // Clips, controllers, skeletons, particle settings, materials and shaders.
    std::shared_ptr<Object> BuildJsonAsset(const BundleAssetInfo& info, AssetKind kind);
    static void RegisterShaderProvider();
    // Fonts for labels: a ".ttf" or ".otf" file of the bundle, by asset or file name.
    static void RegisterFontProvider();
    std::shared_ptr<Font> FontFor(const std::string& fontName);
    Object* Cached(const std::string& key, AssetKind kind) const;
    bool ReadEntry(const std::string& entry, uint64_t size, std::vector<uint8_t>* out);
    Object* ResolveForTemplate(std::string_view bundle, std::string_view asset, const AssetKind* kind);
    void RegisterSceneProvider();

    std::unique_ptr<BundleArchive> archive_;
    BundleIndex index_;
    std::string path_;
    std::vector<LoadedAsset> loaded_;
    int sceneProvider_ = 0;
    // Fonts read so far by entry; a file that is not a usable font is kept as null, so it is
    // refused (and logged) once.
    std::map<std::string, std::shared_ptr<Font>> fonts_;
};

}  // namespace Engine
