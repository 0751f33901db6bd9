// Script registrations for the software renderer and screenshots.
#include "script/bindings/Bindings.h"

#include <filesystem>

#include "util/ContentPath.h"
#include "platform/engine/Application.h"
#include "platform/lua/LuaClass.h"
#include "platform/render/RipplePass.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/SoftwareRenderer.h"
#include "platform/ui/Camera.h"
#include "widgets/RippleEffect.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// A script names its screenshot as any other file it writes: below the writable data directory,
// either relative to it or as a full path inside it. Everything else is refused before anything
// is drawn or written.
Result<std::string> ScreenshotPath(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string& root = Application::persistentDataPath();
    auto refuse = [&](const std::string& why) {
        return Result<std::string>::Fail("CaptureScreenshot: the path \"" + path + "\" is refused (" + why +
                                         "): screenshots go below the writable data directory " + root);
    };
    if (root.empty()) return refuse("there is no writable data directory");
    std::string relative = path;
    if (fs::path(path).is_absolute()) {
        fs::path full = fs::path(path).lexically_normal();
        fs::path base = fs::path(root).lexically_normal();
        fs::path rel = full.lexically_relative(base);
        if (rel.empty() || *rel.begin() == "..") return refuse("outside the writable data directory");
        relative = rel.generic_string();
    }
    auto resolved = ContentPath::Resolve(root, relative);
    if (!resolved) return refuse(resolved.error());
    return resolved;
}

}  // namespace

void RegisterRender() {
    // The ripple effect redraws the image of the camera it sits on, through its material.
    SoftwareRenderer::AddCameraImageHook([](Camera& camera, Frame& frame, PixelRect viewport) {
        auto* ripple = camera.gameObject() ? camera.gameObject()->GetComponent<RippleEffect>() : nullptr;
        if (ripple && ripple->isActiveAndEnabled() && ripple->material)
            RipplePass::Apply(frame, viewport, *ripple->material);
    });
    LuaClass<ScreenCapture>("Engine", "ScreenCapture", "pictures of the screen, written as PNG files")
        .Static()
        .StaticMethod("CaptureScreenshot",
                      [](const std::string& path) -> Status {
                          auto target = ScreenshotPath(path);
                          if (!target) return Status::Fail(target.error());
                          ScreenCapture::CaptureScreenshot(target.value());
                          return {};
                      },
                      "path");
}

}  // namespace Tovela::Bindings
