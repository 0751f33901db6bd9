/*
 * Runs the packing tool as a separate process and checks its exit codes, its printed text and the
 * folders it leaves. The tests go through build, publish and init with paths inside the fixture's
 * scratch folder, where a plain folder stands in for the server. Publish needs the output of an
 * earlier build, so the tests run the commands in that order. Both output streams arrive in one
 * string, which each further call replaces.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "pack/PackFixture.h"

namespace fs = std::filesystem;

namespace {

class PackCommandTest : public Tovela::Test::PackTest {
protected:
    // The arguments pass through a shell, which is why callers put paths in single quotes. The
    // result is the exit code, or -1 if the process did not end normally.
    int Pack(const std::string& args, std::string* output) {
        return Run(std::string(TOVELA_PACK_EXE) + " --no-progress " + args, output);
    }
};

}  // namespace

TEST_F(PackCommandTest, BuildAndPublishFromTheCommandLine) {
    WriteSampleTree();
    std::string out;
    ASSERT_EQ(Pack("build '" + Src().string() + "' '" + Out().string() + "'", &out), 0) << out;
    // Seven bundles are the six content and script bundles plus "manifest"; config.bytes and the
    // two loose files make ten. The lists and the shipped-only file are not counted.
    EXPECT_NE(out.find("content version 1.0.0, 7 bundles, 10 files"), std::string::npos) << out;
    std::string server = (dir_.path() / "server").string();
    ASSERT_EQ(Pack("publish '" + Out().string() + "' '" + server + "' --platform iOS --channel 5", &out), 0) << out;
    // The server folder is new, so all ten files count as uploaded.
    EXPECT_NE(out.find("published 1.0.0 for iOS (channel 5): 10 files uploaded"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(server + "/version/iOS/1.0.0/versions.csv"));

    Write("bundles/game_keno/ui/bundle.json", "{");
    EXPECT_EQ(Pack("build '" + Src().string() + "' '" + Out().string() + "'", &out), 1);
    EXPECT_NE(out.find("tovela-pack: error: bundles/game_keno/ui/bundle.json: is not JSON"), std::string::npos) << out;
    EXPECT_NE(Pack("publish '" + Out().string() + "' '" + server + "'", &out), 0);  // no platform
    EXPECT_NE(out.find("--platform"), std::string::npos) << out;
}

// `init` gives a tree that builds without a single warning, and never writes over anything.
TEST_F(PackCommandTest, InitWritesAStarterThatBuildsCleanly) {
    std::string starter = (dir_.path() / "starter").string(), out;
    ASSERT_EQ(Pack("init '" + starter + "'", &out), 0) << out;
    EXPECT_NE(out.find("lua/Start/Lua/GameMain.lua"), std::string::npos) << out;
    ASSERT_EQ(Pack("build '" + starter + "' '" + Out().string() + "'", &out), 0) << out;
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(Out() / "uiinit"));

    std::string before = Read(fs::path(starter) / "config.json");
    // Write starts from the source folder, so the path steps up to reach the starter beside it.
    Write("../starter/config.json", "{}");
    EXPECT_EQ(Pack("init '" + starter + "'", &out), 1);
    EXPECT_NE(out.find("is not empty"), std::string::npos) << out;
    // The edited text must survive the refused init.
    EXPECT_EQ(Read(fs::path(starter) / "config.json"), "{}");
}

// One list of platform folders: a name in another case is the folder, anything else is refused
// with the list.
TEST_F(PackCommandTest, PublishTakesThePlatformFolderFromTheSharedList) {
    WriteSampleTree();
    std::string out, server = (dir_.path() / "server").string();
    ASSERT_EQ(Pack("build '" + Src().string() + "' '" + Out().string() + "'", &out), 0) << out;
    ASSERT_EQ(Pack("publish '" + Out().string() + "' '" + server + "' --platform webgl", &out), 0) << out;
    // The folder takes the spelling of the list, not that of the argument.
    EXPECT_TRUE(fs::exists(server + "/version/WebGL/version.txt"));
    // Differs by more than case, so it is refused although it begins with a valid name.
    EXPECT_EQ(Pack("publish '" + Out().string() + "' '" + server + "' --platform WebGLPlayer", &out), 1);
    EXPECT_NE(out.find("\"WebGLPlayer\" is not a platform the client asks for (Android, iOS, OSX, StandaloneWindows64, WebGL)"),
              std::string::npos)
        << out;
}
