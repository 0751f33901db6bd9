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

struct PlannedBundle {
    std::string name;       // bundle name as built: lower case, "/" separators
    std::string sourceDir;  // for messages
    std::vector<Engine::BundleAssetInfo> assets;
    std::map<std::string, std::string> entries;  // archive entry -> source file
    std::vector<std::string> dependencies;       // direct, from bundle.json and templates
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
