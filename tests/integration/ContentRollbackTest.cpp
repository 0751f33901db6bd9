// Downloaded content whose main module cannot start, booted again and again against a real
// update server and the real Lua host: the rollback to the shipped content, the version it
// remembers as bad, and a fixed version taken again.
#include <gtest/gtest.h>

#include <optional>

#include "BootFixture.h"
#include "launch/ContentRollback.h"
#include "launch/DownLoadGame.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/engine/PlayerPrefs.h"
#include "script/LuaManager.h"
#include "util/FileDigest.h"

namespace Tovela::Test {
namespace {

const char* kGoodMain = "GameMain = {} function GameMain.Start() started = true end";
const char* kRaisingMain = "GameMain = {} function GameMain.Start() error('broken content') end";

class ContentRollbackTest : public BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        for (auto& f : shipped_)
            if (f.path == "luabytes/start") f.bytes = LuaBundle(kGoodMain);
        Ship(Config());
    }
    void TearDown() override {
        if (LuaManager::HasInstance()) LuaManager::Instance()->Reset();
        LuaManager::abDict.clear();
        BootTest::TearDown();
    }
    std::string LuaBundle(const std::string& main) {
        Engine::BundleWriter w("start");
        w.AddAsset("assets/luabytes/Start/Lua/GameMain.lua.bytes", Engine::AssetKind::TextAsset,
                   std::vector<uint8_t>(main.begin(), main.end()));
        const std::string path = (root_ / "scratch" / "start.lua.bundle").string();
        std::string error;
        EXPECT_TRUE(w.WriteToFile(path, &error)) << error;
        return ReadBytes(path);
    }
    // One boot of the app, from a fresh process state to the end of the script start.
    void Boot() {
        if (LuaManager::HasInstance()) LuaManager::Instance()->Reset();
        LuaManager::abDict.clear();
        AssetBundleMgr::Reset();
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        GloablVersionTool::Clear();
        Engine::Runtime::Get().Reset();
        log_ = std::make_unique<Engine::Log::Capture>();
        StartClient();
        ASSERT_TRUE(ReachesScripts());
        Frames(3);
    }
    bool Started() {
        auto* env = LuaManager::HasInstance() ? LuaManager::Instance()->GetLuaEnv() : nullptr;
        return env && env->GetGlobal("started").valid();
    }
};

TEST_F(ContentRollbackTest, AVersionThatFailsToStartTwiceGoesBackToTheShippedContentUntilAFixedOneIsOffered) {
    auto broken = Serve("1.0.7", {{"luabytes/start", LuaBundle(kRaisingMain), ""}});

    // Two boots of 1.0.7 (the first one installs it), both ending without Start returning.
    for (int boot = 1; boot <= 2; ++boot) {
        Boot();
        EXPECT_FALSE(Started()) << "boot " << boot;
        ExpectInstalled(broken, "1.0.7");
        EXPECT_EQ(ContentRollback::FailedStarts("1.0.7"), boot);
        EXPECT_TRUE(ContentRollback::BadVersions().empty());
    }

    // The third removes it, copies the shipped content back, refuses 1.0.7 and starts.
    Boot();
    EXPECT_TRUE(Started());
    EXPECT_TRUE(Shows("content 1.0.7 failed to start before; staying on 1.0.0"));
    EXPECT_TRUE(Shows("no need update"));
    EXPECT_LT(IndexStartingWith("content 1.0.7 failed to start on 2 boots in a row"), Index("写入copy verison1.0.0"));
    std::vector<Content> shipped = shipped_;
    shipped.push_back({"config.bytes", Config(), ""});
    ExpectInstalled(shipped, "1.0.0");
    EXPECT_EQ(ContentRollback::BadVersions(), std::vector<std::string>{"1.0.7"});
    EXPECT_EQ(ContentRollback::FailedStarts("1.0.7"), 0);

    // Later boots stay there while the server still offers 1.0.7; the shipped content itself
    // is never counted, whatever happens to its start.
    Boot();
    EXPECT_TRUE(Started());
    EXPECT_FALSE(Shows("写入copy verison1.0.0"));
    EXPECT_TRUE(Shows("content 1.0.7 failed to start before; staying on 1.0.0"));
    // A lobby re-check is not told about the bad version either.
    bool told = false;
    scene_.manager->inLobby = true;
    scene_.manager->OnInLobbyUpdate = [&] { told = true; };
    scene_.manager->StartCheckUpdate(nullptr);
    EXPECT_TRUE(RunUntil([&] { return Count("content 1.0.7 failed to start before; staying on 1.0.0") == 2; }));
    EXPECT_FALSE(told);
    scene_.manager->inLobby = false;

    // A fixed version is taken again.
    auto fixed = Serve("1.0.8", {{"luabytes/start", LuaBundle(kGoodMain), ""}, {"lobby/main", "fixed", ""}});
    Boot();
    EXPECT_TRUE(Started());
    EXPECT_FALSE(Shows("failed to start before"));
    ExpectInstalled(fixed, "1.0.8");
    EXPECT_EQ(ContentRollback::BadVersions(), std::vector<std::string>{"1.0.7"});
}

// Boots three times on a version whose start raises and which brings a configuration and a
// game of its own, so that the third boot rolls back to the shipped content.
class RolledBackTest : public ContentRollbackTest {
protected:
    void RollBackFromABadVersion() {
        Serve("1.0.7", {{"luabytes/start", LuaBundle(kRaisingMain), ""},
                        {"config.bytes", Config(R"("gameParam": "all", "connectServer": "bad.example:9")"), ""},
                        {"game_slot/reels", "reels of the bad version", ""}});
        for (int boot = 1; boot <= 3; ++boot) Boot();
        ASSERT_TRUE(Started());
        ASSERT_TRUE(Shows("content 1.0.7 failed to start before; staying on 1.0.0"));
    }
    // What a per-game check of "game_slot" answers.
    uint64_t GameBytes() {
        std::optional<uint64_t> answer;
        scene_.manager->StartCheckOneGameUpdate("game_slot", [&](const std::string&, uint64_t bytes) { answer = bytes; });
        EXPECT_TRUE(RunUntil([&] { return answer.has_value(); }));
        return answer.value_or(~uint64_t{0});
    }
};

TEST_F(RolledBackTest, TheBootThatRollsBackRunsOnTheShippedConfiguration) {
    RollBackFromABadVersion();
    EXPECT_EQ(scene_.manager->GerConnectServer(), "");
}

TEST_F(RolledBackTest, PerGameChecksCompareWithTheInstalledVersionsManifestNotTheRefusedOne) {
    // The installed version's own server manifest is the target when the server has it.
    Publish(server_, "1.0.0", {{"game_slot/reels", "reels of 1.0.0", "1.0.0"}});
    RollBackFromABadVersion();
    EXPECT_EQ(GameBytes(), std::string("reels of 1.0.0").size());
    auto* game = scene_.manager->downLoadDict.front().second.Get();
    ASSERT_TRUE(game && game->needDownLoadQueue && game->needDownLoadQueue->size() == 1);
    EXPECT_EQ(game->needDownLoadQueue->front()->md5, FileDigest::Md5("reels of 1.0.0"));
    EXPECT_EQ(scene_.manager->GetAssetBundleDownloadUrl("game_slot/reels"),
              server_.BaseUrl() + "/version/Android/1.0.0/game_slot/reels");
}

TEST_F(RolledBackTest, WithoutTheInstalledVersionsManifestOnTheServerNothingOfTheRefusedOneIsOffered) {
    RollBackFromABadVersion();
    EXPECT_EQ(GameBytes(), 0u);
    EXPECT_FALSE(scene_.manager->GetFileInfo("game_slot/reels", true));
}

TEST_F(ContentRollbackTest, AStartThatReturnsInBetweenOrAKillDuringTheStartCountsNothing) {
    Serve("1.0.7", {{"luabytes/start", LuaBundle(kRaisingMain), ""}});
    Boot();
    EXPECT_EQ(ContentRollback::FailedStarts("1.0.7"), 1);
    // A boot killed while its scripts start never reports: the count stays where it was.
    Engine::Runtime::Get().Reset();
    log_ = std::make_unique<Engine::Log::Capture>();
    StartClient();
    ASSERT_TRUE(ReachesScripts());
    EXPECT_EQ(ContentRollback::FailedStarts("1.0.7"), 1);
    // One start that returns clears it: failures count only in a row.
    ContentRollback::StartEnded(true);
    EXPECT_EQ(ContentRollback::FailedStarts("1.0.7"), 0);
    Boot();
    EXPECT_EQ(ContentRollback::FailedStarts("1.0.7"), 1);
    Boot();
    EXPECT_EQ(ContentRollback::FailedStarts("1.0.7"), 2);
    // A count of another version (1.0.6 in the store) does not add to this one.
    Engine::PlayerPrefs::SetString(ContentRollback::kFailuresKey, "5 1.0.6");
    EXPECT_EQ(ContentRollback::FailedStarts("1.0.7"), 0);
    Boot();
    EXPECT_EQ(ContentRollback::FailedStarts("1.0.7"), 1);
    EXPECT_TRUE(ContentRollback::BadVersions().empty());
}

}  // namespace
}  // namespace Tovela::Test
