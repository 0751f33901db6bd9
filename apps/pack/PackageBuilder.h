// Writes a ContentPlan out as a package folder: the bundles and Lua bundles, the bundle
// manifest, "config.bytes", the loose files, "versions.csv" and "FileInfos.txt".
//
// The package is assembled in "<out>.partial" and moved into place only when every piece was
// written, so a failed build leaves the previous package untouched. An existing output folder
// is replaced only when it is empty or holds an earlier package; anything else is refused
// rather than deleted.
#pragma once

#include <string>
#include <vector>

#include "ContentPlan.h"
#include "ContentSource.h"
#include "ProgressBar.h"

namespace Tovela::Pack {

struct BuildOptions {
    int jobs = 0;                   // worker threads; the machine's cores when 0
    ProgressBar* progress = nullptr;
    // Reuse what an earlier incremental build of the same output made from the same inputs (a
    // bundle whose sources, settings and assets are unchanged; a file whose source is unchanged),
    // as told by the sources' sizes and modification times. The output then carries a record of
    // its inputs, ".tovela-build.json". For development builds; a release build starts clean.
    bool incremental = false;
};

struct BuildSummary {
    size_t bundles = 0;
    size_t files = 0;       // records of versions.csv
    uint64_t bytes = 0;     // their total size
    size_t rebuilt = 0;     // bundles and files made anew (all of them unless incremental)
    size_t reused = 0;      // bundles and files taken over from the earlier incremental build
    std::vector<std::string> changed;  // package paths whose bytes differ from the earlier build
};

class PackageBuilder {
public:
    static bool Build(const ContentPlan& plan, const std::string& outDir, const BuildOptions& options,
                      Diagnostics& diagnostics, BuildSummary* summary = nullptr);
};

}  // namespace Tovela::Pack
