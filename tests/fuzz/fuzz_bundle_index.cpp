// Feeds arbitrary bytes to the bundle reader twice: as the JSON of an index (checked against a
// fixed set of archive entries), and as a whole archive opened from memory, whose every asset
// is then loaded by its kind. Nothing may crash, and an index that is accepted must answer
// lookups only with assets it holds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleIndex.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        Engine::Log::ClearSinks();
        Engine::AssetBundle::SetMaxAssetBytes(1 << 20);
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);

    auto entries = [](std::string_view entry) -> std::optional<uint64_t> {
        if (entry.size() == 1 && entry[0] >= 'a' && entry[0] <= 'z') return static_cast<uint64_t>(entry[0] - 'a');
        return std::nullopt;
    };
    std::string error;
    if (auto index = Engine::BundleIndex::Parse(text, entries, &error)) {
        for (const char* name : {"a", "A", "assets/a.png", "a.png", "coin", ""}) {
            for (int k = 0; k <= static_cast<int>(Engine::AssetKind::AssetBundleManifest); ++k) {
                const auto* found = index->Find(name, static_cast<Engine::AssetKind>(k));
                if (found && (found < index->assets().data() || found >= index->assets().data() + index->assets().size()))
                    std::abort();
            }
        }
        if (!Engine::BundleIndex::Parse(index->ToJson(), entries, &error)) std::abort();
    }

    if (Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromMemory(std::vector<uint8_t>(data, data + size))) {
        for (const auto& asset : bundle->index().assets()) bundle->LoadAsset(asset.name, asset.kind);
        bundle->GetAllAssetNames();
        bundle->Unload(true);
    }
    return 0;
}
