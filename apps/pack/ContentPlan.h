// What a content source tree builds into: the bundles with their assets and the files that go
// into the package as they are. `ContentSource` fills it from a source tree and
// `PackageBuilder` writes it out; nothing here touches the disk.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/bundle/BundleIndex.h"

namespace Tovela::Pack {

// A folder of pictures packed into one page when the bundle is built. The bundle holds the page
// as a texture asset, the atlas as an asset of its own, and each picture as a sprite asset of
// its usual name cut from the page (its rectangle is known once the pictures are packed).
struct PlannedAtlas {
    struct Picture {
        std::string sprite;  // the sprite's name in the atlas: the file name without extension
        std::string asset;   // the sprite asset's name in the bundle, as the picture would have had
        std::string source;  // file in the source tree
    };
    std::string folder;    // for messages, from the top of the source tree
    std::string asset;     // the atlas asset: "assets/<folder>.spriteatlas"
    std::string page;      // the page's entry and texture asset: "<asset>.png"
    int padding = 2;
    int maxSize = 2048;
    float pixelsPerUnit = 100;
    std::vector<Picture> pictures;  // sorted by source
};

struct PlannedBundle {
    std::string name;       // bundle name as built: lower case, "/" separators
    std::string sourceDir;  // for messages
    std::vector<Engine::BundleAssetInfo> assets;
    std::map<std::string, std::string> entries;  // archive entry -> source file
    std::vector<std::string> dependencies;       // direct, from bundle.json and templates
    std::vector<PlannedAtlas> atlases;           // their entries are made by the build
    bool lua = false;
};

struct PlannedFile {
    std::string path;    // relative to the package root, "/" separators
    std::string source;  // file in the source tree
    uint64_t size = 0;
};

struct ContentPlan {
    std::string sourceRoot;
    std::string version;
    std::string configText;   // the "config.bytes" to write
    std::string configSource; // for messages
    std::vector<PlannedBundle> bundles;  // sorted by name
    std::vector<PlannedFile> files;      // downloadable content, sorted by path
    std::vector<PlannedFile> packageOnly;
};

}  // namespace Tovela::Pack
