// Content-build names of an older bundle layout, kept for tools; the client does not use them.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/Application.h"

namespace Tovela::MyAssetBundles {

class Utility {
public:
    static constexpr const char* AssetBundlesOutputPath = "AssetBundles";
    static std::string GetPlatformName() { return "game.asset"; }
    static std::optional<std::string> GetPlatformForAssetBundles(Engine::RuntimePlatform platform) {
        using P = Engine::RuntimePlatform;
        switch (platform) {
            case P::OSXPlayer: return "OSX";
            case P::WindowsPlayer: return "Windows";
            case P::IPhonePlayer: return "iOS";
            case P::Android: return "Android";
            case P::WebGLPlayer: return "WebGL";
            default: return std::nullopt;
        }
    }
};

}  // namespace Tovela::MyAssetBundles
