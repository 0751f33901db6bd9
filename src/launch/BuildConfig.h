// File names shared by the content build and the client.
#pragma once

namespace Tovela {

struct BuildConfig {
    static constexpr const char* versionFileName = "versions.csv";
    static constexpr const char* configFileName = "config.bytes";
};

}  // namespace Tovela
