// Where content lives on this device and how the update server names this platform.
//
// For: the bundle root of the asset bundle manager and the content root of the update manager
// (the writable data directory, with a trailing "/"), and the platform folder names used in
// remote URLs. Not for: turning a name from outside into a file path; that goes through
// `ContentPath::Resolve`, which refuses names that would escape the root.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/Application.h"

namespace Tovela {

class PathUtil {
public:
    // The writable data directory followed by "/".
    static std::string SavePath();
    // The same as SavePath: bundles are read from where they were installed.
    static std::string LoadPath();

    // The folder of this platform under the server's "/version/": "Android", "iOS", "OSX",
    // "StandaloneWindows64", "WebGL"; none on a platform the content is not built for.
    static std::optional<std::string> GetPlatformName();
    static std::optional<std::string> GetPlatformName(Engine::RuntimePlatform platform);
    // As GetPlatformName, but "Windows" for Windows.
    static std::optional<std::string> GetAssetBundlesFolderName();
    static std::optional<std::string> GetAssetBundlesFolderName(Engine::RuntimePlatform platform);

    // A development bundle server's folder for this platform. Nothing in the client uses it; it
    // is kept for tools that point a build at a local server.
    static std::string UpdateRequestUrl();
    static constexpr const char* kDevelopmentServer = "http://127.0.0.1:7888";
};

}  // namespace Tovela
