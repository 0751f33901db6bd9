// Development-time addresses. Nothing reads them at run time; they document where a developer's
// own update server and content folder lie.
#pragma once

#include <string>

namespace Tovela {

struct URLConfig {
    static constexpr const char* versionUrl = "";
    static constexpr const char* cdnUrl = "";
    static constexpr const char* cdnTemPath = "/tmp/tovela-cdn";
    static constexpr const char* updateUrl = "http://127.0.0.1:8000";
    static std::string channel() { return "10000"; }
};

}  // namespace Tovela
