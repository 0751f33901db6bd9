// The app-update prompt's input, built by the scripts: which app version is out, whether the
// update is forced (no cancel), where to get it and what to say.
#pragma once

#include <string>

namespace Tovela {

struct AppVersionConfig {
    std::string version;
    bool forceUpdate = false;
    std::string url;
    std::string content;
};

}  // namespace Tovela
