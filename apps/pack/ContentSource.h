// Reads a content source tree (the layout is documented in docs/content-pipeline.md) into a
// ContentPlan, checking everything that can be checked without building: names that the
// client could not load or that would escape the tree, case clashes, bundle settings,
// templates and their references, the launch configuration and the content version.
//
// Every problem is reported as one line that starts with the file it is about; scanning goes on
// after a problem so that one run lists them all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ContentPlan.h"

namespace Tovela::Pack {

struct Diagnostics {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    void Error(const std::string& file, const std::string& message) { errors.push_back(file + ": " + message); }
    void Warning(const std::string& file, const std::string& message) { warnings.push_back(file + ": " + message); }
};

class ContentSource {
public:
    struct Options {
        std::string version;     // empty: take it from config.json
        std::string configPath;  // empty: <root>/config.json
        // Replaces "gameParam" in the configuration written (development builds run in
        // package-only mode whatever the source says).
        std::optional<std::string> gameParam;
    };

    // A plan, or none when `diagnostics` holds errors.
    static std::optional<ContentPlan> Scan(const std::string& root, const Options& options, Diagnostics& diagnostics);
};

}  // namespace Tovela::Pack
