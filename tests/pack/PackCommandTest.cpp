#include <gtest/gtest.h>

#include <filesystem>

#include "pack/PackFixture.h"

namespace fs = std::filesystem;

namespace {

class PackCommandTest : public Tovela::Test::PackTest {
protected:
    int Pack(const std::string& args, std::string* output) {
        return Run(std::string(TOVELA_PACK_EXE) + " --no-progress " + args, output);
    }
};

}  // namespace

TEST_F(PackCommandTest, BuildAndPublishFromTheCommandLine) {
    WriteSampleTree();
    std::string out;
    ASSERT_EQ(Pack("build '" + Src().string() + "' '" + Out().string() + "'", &out), 0) << out;
    EXPECT_NE(out.find("content version 1.0.0, 6 bundles, 9 files"), std::string::npos) << out;
    std::string server = (dir_.path() / "server").string();
    ASSERT_EQ(Pack("publish '" + Out().string() + "' '" + server + "' --platform iOS --channel 5", &out), 0) << out;
    EXPECT_NE(out.find("published 1.0.0 for iOS (channel 5): 9 files uploaded"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(server + "/version/iOS/1.0.0/versions.csv"));

    Write("bundles/game_keno/ui/bundle.json", "{");
    EXPECT_EQ(Pack("build '" + Src().string() + "' '" + Out().string() + "'", &out), 1);
    EXPECT_NE(out.find("tovela-pack: error: bundles/game_keno/ui/bundle.json: is not JSON"), std::string::npos) << out;
    EXPECT_NE(Pack("publish '" + Out().string() + "' '" + server + "'", &out), 0);  // no platform
    EXPECT_NE(out.find("--platform"), std::string::npos) << out;
}
