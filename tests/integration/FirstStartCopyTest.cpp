// The first-start copy both ways a package can be read: straight from a plain folder, and
// through web requests as on Android, where the package is not a folder of the file system.
#include <gtest/gtest.h>

#include "BootFixture.h"
#include "platform/engine/PlayerPrefs.h"
#include "util/AtomicFile.h"
#include "util/FileDigest.h"

namespace Tovela::Test {
namespace {

class FirstStartCopyTest : public BootTest {};

TEST_F(FirstStartCopyTest, APackageReadFromAFolderOrThroughRequestsInstallsTheSameVerifiedFiles) {
    for (bool throughRequests : {false, true}) {
        SCOPED_TRACE(throughRequests ? "through requests" : "from a folder");
        Engine::Runtime::Get().Reset();
        Engine::PlayerPrefs::Close();  // its database lives in the data directory
        std::filesystem::remove_all(Persistent());
        std::filesystem::create_directories(Persistent());
        const std::string folder = (root_ / "package").string();
        Engine::Application::SetStreamingAssetsPath(folder);
        shipped_.push_back({"lobby/bad", "not what the manifest says", ""});
        Ship(Config());
        // One shipped file that does not match its record is left to the update.
        std::string manifest = ReadBytes(folder + "/versions.csv");
        const std::string good = FileDigest::Md5("not what the manifest says");
        manifest.replace(manifest.find(good), good.size(), FileDigest::Md5("something else"));
        WriteBytes(folder + "/versions.csv", manifest);
        shipped_.pop_back();
        auto served = Serve("1.0.0", {});
        if (throughRequests) Engine::Application::SetStreamingAssetsPath("file://" + folder);

        log_ = std::make_unique<Engine::Log::Capture>();
        StartClient();
        ASSERT_TRUE(ReachesScripts());
        EXPECT_TRUE(Shows("写入copy verison1.0.0"));
        EXPECT_NE(IndexStartingWith("shipped file lobby/bad does not match its manifest"), std::string::npos);
        ExpectInstalled(served, "1.0.0");
        auto installed = VersionInfo::Parse(ReadBytes(Persistent() + "/versions.csv"), true);
        ASSERT_TRUE(installed.ok());
        EXPECT_FALSE(installed.info->GetVersionFileInfo("lobby/bad"));
        EXPECT_FALSE(std::filesystem::exists(Persistent() + "/lobby/bad"));  // nor left where it was written
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Persistent()))
            EXPECT_FALSE(AtomicFile::IsTempName(entry.path().filename().string())) << entry.path();
    }
}

TEST_F(FirstStartCopyTest, APartFileLeftAtATargetByAKilledCopyIsReplacedWhole) {
    // What a copy killed while it wrote "lobby/main" straight at its place leaves: part of the
    // file, named by no manifest.
    WriteBytes(Persistent() + "/lobby/main", std::string(700, 'L'));
    Ship(Config());
    auto served = Serve("1.0.0", {});
    StartClient();
    ASSERT_TRUE(ReachesScripts());
    EXPECT_TRUE(Shows("写入copy verison1.0.0"));
    ExpectInstalled(served, "1.0.0");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Persistent()))
        EXPECT_FALSE(AtomicFile::IsTempName(entry.path().filename().string())) << entry.path();
}

}  // namespace
}  // namespace Tovela::Test
