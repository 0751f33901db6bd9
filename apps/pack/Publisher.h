// Lays out an update-server tree from a package:
//
//   <server>/version/<platform>/version.txt            the channel list
//   <server>/version/<platform>/<version>/versions.csv the manifest of that content version
//   <server>/version/<platform>/<version>/<path>       the files that changed in that version
//
// A file keeps the version folder in which it last changed: the manifest of the version the
// channel is on now is read, and a file whose digest and size are unchanged (and which is still
// in its folder) is not copied again; its record names the old folder. So a new content version
// uploads only what changed.
//
// The new version folder is assembled beside its final name and moved into place, and the
// channel list is replaced last, so clients never see a version whose files are not all there.
// Every path read from a manifest is checked before it is used: a package or an earlier tree
// whose manifest names a path outside its folder is refused, never followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ContentSource.h"
#include "ProgressBar.h"

namespace Tovela::Pack {

struct PublishOptions {
    std::string platform;            // folder name, for example "Android"
    std::vector<int32_t> channels;   // empty: the package configuration's channel
    std::string previous;            // empty: the version the first channel is on now
    int jobs = 0;
    ProgressBar* progress = nullptr;
};

struct PublishSummary {
    std::string version;
    std::string previous;  // empty on a first publish
    std::vector<int32_t> channels;
    size_t uploaded = 0;
    size_t kept = 0;
    uint64_t uploadedBytes = 0;
    bool alreadyPublished = false;
};

class Publisher {
public:
    static bool Publish(const std::string& packageDir, const std::string& serverRoot, const PublishOptions& options,
                        Diagnostics& diagnostics, PublishSummary* summary = nullptr);
};

}  // namespace Tovela::Pack
