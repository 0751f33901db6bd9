/*
 * Derives the content root from the engine's writable data directory and the platform folder names
 * from ContentPlatform. The overloads without a parameter pass on the running platform, and an
 * unknown platform travels through as an empty optional.
 */
#include "resources/PathUtil.h"

#include "util/ContentPlatform.h"

namespace Tovela {

using Engine::RuntimePlatform;

std::string PathUtil::SavePath() { return Engine::Application::persistentDataPath() + "/"; }

std::string PathUtil::LoadPath() { return SavePath(); }

std::optional<std::string> PathUtil::GetPlatformName() {
    return GetPlatformName(Engine::Application::platform());
}

std::optional<std::string> PathUtil::GetPlatformName(RuntimePlatform platform) {
    return ContentPlatform::FolderOf(platform);
}

std::optional<std::string> PathUtil::GetAssetBundlesFolderName() {
    return GetAssetBundlesFolderName(Engine::Application::platform());
}

std::optional<std::string> PathUtil::GetAssetBundlesFolderName(RuntimePlatform platform) {
    // Player and editor share one folder here, while GetPlatformName keeps ContentPlatform's own
    // name for Windows, so the two results are not interchangeable in a path.
    if (platform == RuntimePlatform::WindowsPlayer || platform == RuntimePlatform::WindowsEditor)
        return "Windows";
    return GetPlatformName(platform);
}

std::string PathUtil::UpdateRequestUrl() {
    // A platform without a folder gives the bare prefix, as string concatenation with none does.
    return std::string(kDevelopmentServer) + "//AssetBundles/" + GetAssetBundlesFolderName().value_or("");
}

}  // namespace Tovela
