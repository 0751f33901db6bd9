// The index of a bundle: which assets it holds, of which kind, stored in which archive entry.
//
// A bundle is a zip archive. Its entry "index.json" lists the assets; every other entry holds
// the bytes of one or more assets (several sprites may share one picture). The index is read
// once when the bundle is opened and checked against the archive, so a bundle whose index lies
// (an entry that is missing, a size that differs, a kind nobody knows, a name given twice) is
// refused at open instead of failing later in the middle of a scene.
//
// Asset lookup follows the engines' habit: names compare without regard to ASCII case, and a
// name may be the full path as built ("assets/game_keno/ui/Ball.prefab"), the file name
// ("Ball.prefab") or the file name without its last extension ("Ball"). The full path is tried
// first, then the file name, then the short name; among assets that match at the same step the
// one of exactly the asked kind wins over one that merely serves it, then index order decides.
//
// This is plain data: it knows nothing of engine objects and is shared by the reader in the
// client and the writer in the content build.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/AssetKind.h"
#include "platform/engine/Math.h"

namespace Engine {

struct BundleAssetInfo {
    std::string name;        // the asset name as built, case kept
    AssetKind kind = AssetKind::TextAsset;
    std::string entry;       // archive entry that holds the bytes
    uint64_t size = 0;       // uncompressed size of that entry

    // Sprites only. Without a rectangle the sprite covers the whole picture. Rectangles are in
    // pixels with the origin at the bottom left, as the engines measure them.
    std::optional<Rect> rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.f;
    Vector4 border{};        // left, bottom, right, top in pixels

    // Audio clips only: decoded as it plays instead of whole at load ("loadType": "streaming").
    bool streaming = false;
};

class BundleIndex {
public:
    static constexpr const char* kEntryName = "index.json";
    static constexpr int kFormat = 1;

    // Answers the uncompressed size of an archive entry, or nullopt when there is no such entry.
    using EntryLookup = std::function<std::optional<uint64_t>(std::string_view entry)>;

    // Parses and checks an index. On failure returns nullopt and puts a one-line reason that
    // names the offending asset into `error`.
    static std::optional<BundleIndex> Parse(std::string_view json, const EntryLookup& entries,
                                            std::string* error);
    std::string ToJson() const;

    const std::string& bundleName() const { return bundleName_; }
    void SetBundleName(std::string name) { bundleName_ = std::move(name); }
    const std::vector<BundleAssetInfo>& assets() const { return assets_; }
    void Add(BundleAssetInfo asset) { assets_.push_back(std::move(asset)); }

    // The asset that answers a request for `name` of `kind`, by the rules above; nullptr if none.
    const BundleAssetInfo* Find(std::string_view name, AssetKind kind) const;
    // Any asset of that name, whatever its kind.
    const BundleAssetInfo* FindAny(std::string_view name) const;

private:
    const BundleAssetInfo* FindWhere(std::string_view name,
                                     const std::function<int(const BundleAssetInfo&)>& rank) const;

    std::string bundleName_;
    std::vector<BundleAssetInfo> assets_;
};

}  // namespace Engine
