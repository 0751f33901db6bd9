/*
 * Checks the fixed mapping from runtime platform to folder names, one table row for each platform
 * and without any engine state. Two functions share the table because their results differ on
 * Windows, and a separate check covers the other naming scheme.
 */
#include <gtest/gtest.h>

#include "resources/PathUtil.h"
#include "resources/Utility.h"

namespace Tovela {
namespace {

using Engine::RuntimePlatform;

TEST(PathUtil, PlatformFolderNames) {
    struct Case {
        RuntimePlatform platform;
        // Optional, so that a platform without a name is told apart from one with an empty name.
        std::optional<std::string> platformName;
        std::optional<std::string> bundlesFolder;
    };
    // Windows is the row where the columns part: "StandaloneWindows64" against "Windows". Both
    // Linux rows expect no value.
    const Case cases[] = {
        {RuntimePlatform::Android, "Android", "Android"},
        {RuntimePlatform::IPhonePlayer, "iOS", "iOS"},
        {RuntimePlatform::OSXPlayer, "OSX", "OSX"},
        {RuntimePlatform::OSXEditor, "OSX", "OSX"},
        {RuntimePlatform::WindowsPlayer, "StandaloneWindows64", "Windows"},
        {RuntimePlatform::WindowsEditor, "StandaloneWindows64", "Windows"},
        {RuntimePlatform::WebGLPlayer, "WebGL", "WebGL"},
        {RuntimePlatform::LinuxPlayer, std::nullopt, std::nullopt},
        {RuntimePlatform::LinuxEditor, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::RuntimePlatformName(c.platform));
        EXPECT_EQ(PathUtil::GetPlatformName(c.platform), c.platformName);
        EXPECT_EQ(PathUtil::GetAssetBundlesFolderName(c.platform), c.bundlesFolder);
    }
    // The older content-build names differ: editors have no folder of their own there.
    EXPECT_EQ(MyAssetBundles::Utility::GetPlatformForAssetBundles(RuntimePlatform::WindowsPlayer), "Windows");
    // The same editor gets "OSX" from PathUtil in the table above, so the two schemes are not
    // interchangeable.
    EXPECT_EQ(MyAssetBundles::Utility::GetPlatformForAssetBundles(RuntimePlatform::OSXEditor), std::nullopt);
}

}  // namespace
}  // namespace Tovela
