/*
 * Runs downloads of whole games and of single listed files against a local server, and hands bytes
 * straight to the update manager, then compares callbacks, requests, stored files and the manifest
 * on disk. Prepare has to come first, because it installs the local files and loads the two
 * manifests whose difference decides what is fetched. A game is checked before it is downloaded,
 * and RunUntil then advances frames until a callback has recorded an answer.
 */
#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "launch/DownLoadTaskManager.h"
#include "platform/engine/Log.h"

namespace Tovela::Test {
namespace {

class DownLoadGameTest : public DownloadTest {
protected:
    // Collects what the callbacks report, in order of arrival. The callbacks hold a reference to
    // it, so it must outlive the frames in which they can still be called.
    struct Game {
        std::vector<uint64_t> checks;
        std::vector<std::pair<uint64_t, uint64_t>> progress;
        std::vector<bool> results;
    };
    void Check(const std::string& name, Game& g) {
        scene_.manager->StartCheckOneGameUpdate(name, [&g](const std::string&, uint64_t bytes) { g.checks.push_back(bytes); });
    }
    void Download(const std::string& name, Game& g) {
        scene_.manager->StartDownLoadGame(
            name, [&g](const std::string&, uint64_t done, uint64_t all) { g.progress.emplace_back(done, all); },
            [&g](const std::string&, bool ok) { g.results.push_back(ok); });
    }
    // The game game_keno owns its own folder and its script under luabytes: 4000 + 8 = 4008 bytes.
    // The rig file carries the game's name too but lies in the lobby folder, so it must not be
    // counted or fetched with the game.
    const std::vector<Content> remote_ = {{"lobby/main", "lobby", "1.0.0"},
                                          {"game_keno/atlas", std::string(4000, 'k'), ""},
                                          {"luabytes/game_keno", "lua code", ""},
                                          {"lobby/blueprints/rig_lobby_game_keno", "art", ""},
                                          {"game_slots/atlas", "slots", ""}};
};

TEST_F(DownLoadGameTest, ChecksAndDownloadsOneGameWithItsScripts) {
    Prepare({{"lobby/main", "lobby", ""}}, remote_);
    Game g;
    Check("game_keno", g);
    EXPECT_EQ(g.checks, std::vector<uint64_t>{4008});
    Download("game_keno", g);
    ASSERT_TRUE(RunUntil([&] { return !g.results.empty(); }));
    EXPECT_EQ(g.results, std::vector<bool>{true});
    EXPECT_EQ(g.checks, (std::vector<uint64_t>{4008, 0}));  // checked again after success
    ASSERT_FALSE(g.progress.empty());
    EXPECT_EQ(g.progress.back().second, 4008u);

    VersionInfo onDisk = DiskManifest();
    EXPECT_EQ(onDisk.version, "1.0.0");  // a game download leaves the manifest's version alone
    // The installed lobby/main plus the game's two files.
    EXPECT_EQ(onDisk.RecordCount(), 3u);
    ExpectManifestMatchesDisk();
    EXPECT_FALSE(std::filesystem::exists(Persistent() + "/lobby/blueprints/rig_lobby_game_keno"));
    EXPECT_TRUE(scene_.manager->FileInfoExist("luabytes/game_keno"));
    // The game's component lives under the update manager, named after the game.
    ASSERT_EQ(scene_.manager->downLoadDict.size(), 1u);
    EXPECT_EQ(scene_.manager->downLoadDict[0].second->gameObject()->name(), "game_keno");
}

TEST_F(DownLoadGameTest, AGameThatDoesNotFitTheFreeSpaceAnswersFalseWithNothingFetched) {
    Prepare({{"lobby/main", "lobby", ""}}, remote_);
    // The probe reports 1 MiB free. The game's 4008 bytes would fit that, so it is the safety
    // margin on top of them that makes up nearly all of the 16.0 MB in the log and causes the
    // refusal.
    LaunchSettings::Get().freeSpaceProbe = [](const std::string&) { return std::optional<unsigned long long>(1 << 20); };
    Engine::Log::Capture log;
    Game g;
    Check("game_keno", g);
    Download("game_keno", g);
    ASSERT_TRUE(RunUntil([&] { return !g.results.empty(); }, 100));
    // Further frames would bring out a second answer or a late request.
    Frames(10);
    EXPECT_EQ(g.results, std::vector<bool>{false});
    EXPECT_TRUE(log->Contains("Not enough free space: 16.0 MB needed, 1.0 MB free"));
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_FALSE(std::filesystem::exists(Persistent() + "/game_keno/atlas"));
}

TEST_F(DownLoadGameTest, AGameWithNothingToFetchAnswersFalseAtOnce) {
    // The installed bytes equal the published ones, so the check finds nothing to fetch. The
    // download then answers inside the call itself, which is why no frames are run before its
    // result is read.
    Prepare({{"game_slots/atlas", "slots", ""}}, remote_);
    Game g;
    Check("game_slots", g);
    EXPECT_EQ(g.checks, std::vector<uint64_t>{0});
    Download("game_slots", g);
    EXPECT_EQ(g.results, std::vector<bool>{false});
    Download("game_unknown", g);  // never checked: nothing happens
    EXPECT_EQ(g.results.size(), 1u);
}

TEST_F(DownLoadGameTest, AFileThatKeepsFailingIsRetriedOnceMoreThenReportedFalse) {
    Prepare({}, remote_);
    // The file is removed after publishing, so the remote manifest still lists it while the server
    // can no longer deliver it.
    std::filesystem::remove(server_.Root() + "/version/Android/2.0.0/luabytes/game_keno");
    Game g;
    Check("game_keno", g);
    Download("game_keno", g);
    ASSERT_TRUE(RunUntil([&] { return !g.results.empty(); }, 40000, 60));
    EXPECT_EQ(g.results, std::vector<bool>{false});
    EXPECT_EQ(RequestsFor("luabytes/game_keno"), 20u);  // ten, then ten in the failure pass
    EXPECT_EQ(g.checks.back(), 8u);                     // what is still missing
    EXPECT_TRUE(std::filesystem::exists(Persistent() + "/game_keno/atlas"));
    ExpectManifestMatchesDisk();
}

TEST_F(DownLoadGameTest, ASecondRunOfTheSameGameCountsTheFirstRunsBytesToo) {
    Prepare({}, remote_);
    Game g;
    Check("game_keno", g);
    Download("game_keno", g);
    ASSERT_TRUE(RunUntil([&] { return !g.results.empty(); }));
    std::vector<Content> changed = remote_;
    // Index 2 is the game's script. Its new text has 12 bytes, and since the atlas is unchanged
    // the next check must answer 12 rather than the size of the whole game.
    changed[2] = {"luabytes/game_keno", "new lua code", "3.0.0"};
    Publish(server_, "3.0.0", changed);
    // No update check runs here, so the new remote manifest is put in place by hand.
    scene_.manager->remoteVersionInfo = GloablVersionTool::ToRemoteVersionInfo(ManifestCsv("3.0.0", changed)).value_or(nullptr);
    Game second;
    Check("game_keno", second);  // the component answers through its first callback
    EXPECT_EQ(g.checks.back(), 12u);
    // The file is held until a tick has reported progress: on loopback it could otherwise
    // arrive before the first tick that would report it.
    server_.SetFault("/version/Android/3.0.0/luabytes/game_keno", Fault::Hold());
    Download("game_keno", second);
    ASSERT_TRUE(RunUntil([&] { return !second.progress.empty(); }));
    server_.Release("/version/Android/3.0.0/luabytes/game_keno");
    ASSERT_TRUE(RunUntil([&] { return !second.results.empty(); }));
    EXPECT_EQ(second.results, std::vector<bool>{true});
    ASSERT_FALSE(second.progress.empty());
    // Progress continues from the 4008 bytes of the first run, so even the first report of the
    // second run cannot be lower.
    EXPECT_GE(second.progress.front().first, 4008u);
    EXPECT_EQ(ReadBytes(Persistent() + "/luabytes/game_keno"), "new lua code");
}

TEST_F(DownLoadGameTest, InSimulationEveryCheckAnswersZero) {
    Prepare({}, remote_);
    // The flag is static and would carry over into later tests, so it is switched off again right
    // after the call and before the expectations. That works because the answers arrive during the
    // call.
    AssetBundleMgr::SimulateAssetBundleInEditor = true;
    std::vector<std::pair<std::string, uint64_t>> answers;
    scene_.manager->StartCheckGameUpdate({"game_keno", "game_slots"}, [&](const std::string& n, uint64_t b) {
        answers.emplace_back(n, b);
    });
    AssetBundleMgr::SimulateAssetBundleInEditor = false;
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, uint64_t>>{{"game_keno", 0}, {"game_slots", 0}}));
    // No download component was created for either game.
    EXPECT_TRUE(scene_.manager->downLoadDict.empty());
}

class DownLoadTaskManagerTest : public DownloadTest {};

TEST_F(DownLoadTaskManagerTest, FetchesOneListedFileFromTheGivenBaseAndAnswersOnce) {
    Prepare({}, {{"extra/one.bin", "payload", ""}, {"extra/two.bin", "second", ""}});
    server_.WriteFile("mirror/extra/one.bin", "payload");
    // The manifest was made from "second", so these bytes arrive without a transfer error but do
    // not match their record. That case answers 4, while an unlisted name answers 3.
    server_.WriteFile("mirror/extra/two.bin", "tampered");
    std::vector<std::string> done;
    std::vector<int> errors;
    auto* tasks = DownLoadTaskManager::Instance();
    auto onError = [&](int code) { errors.push_back(code); };
    auto onDone = [&](const std::string& name) { done.push_back(name); };
    tasks->AddTask(server_.Url("/mirror"), "extra/one.bin", nullptr, onError, onDone);
    tasks->AddTask(server_.Url("/mirror"), "extra/two.bin", nullptr, onError, onDone);
    tasks->AddTask(server_.Url("/mirror"), "not/listed", nullptr, onError, onDone);
    EXPECT_EQ(errors, std::vector<int>{3});  // the unlisted name is answered at once
    // Three tasks with one answer each, whether through onDone or onError.
    ASSERT_TRUE(RunUntil([&] { return done.size() + errors.size() == 3; }));
    EXPECT_EQ(done, std::vector<std::string>{"extra/one.bin"});
    EXPECT_EQ(errors, (std::vector<int>{3, 4}));
    EXPECT_FALSE(std::filesystem::exists(Persistent() + "/extra/two.bin"));
    EXPECT_TRUE(DiskManifest().GetVersionFileInfo("extra/one.bin"));
    ExpectManifestMatchesDisk();
}

TEST_F(DownLoadTaskManagerTest, AFailedRequestOrAnEscapingPathAnswersThreeAndStoresNothing) {
    Prepare({{"extra/kept.bin", "installed", ""}}, {{"extra/kept.bin", "new bytes", ""}, {"extra/gone.bin", "g", ""}});
    auto& remote = *scene_.manager->remoteVersionInfo;
    // Digest and size agree with the bytes served below, so the path is the one thing left to
    // refuse. The record must also be found by its name, because an unlisted name answers 3 as
    // well and would hide a missing path check.
    remote.AddFileInfo(std::make_shared<VersionFileInfo>("../outside.bin", FileDigest::Md5("evil"), 4, "2.0.0"));
    remote.CreateDict();
    server_.WriteFile("mirror/outside.bin", "evil");
    server_.SetFault("/mirror/extra/kept.bin", Fault::Status(500));  // gone.bin is simply absent: 404
    // The raw bytes are kept so that any rewrite of the manifest with other content shows at the
    // end.
    const std::string installedManifest = ReadBytes(Persistent() + "/versions.csv");
    struct Case {
        const char* fileName;
        bool asksTheServer;
    };
    const Case cases[] = {{"extra/kept.bin", true}, {"extra/gone.bin", true}, {"../outside.bin", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        // Requests of the previous case would otherwise count for this one. The escaping path has
        // to be refused before the server is asked.
        server_.ForgetRequests();
        std::vector<int> errors;
        int done = 0;
        DownLoadTaskManager::Instance()->AddTask(
            server_.Url("/mirror"), c.fileName, nullptr, [&](int code) { errors.push_back(code); },
            [&](const std::string&) { ++done; });
        ASSERT_TRUE(RunUntil([&] { return !errors.empty(); }));
        // The extra frames would reveal a second error or a late success.
        Frames(5);
        EXPECT_EQ(errors, std::vector<int>{3});
        EXPECT_EQ(done, 0);
        EXPECT_EQ(server_.Requests().empty(), !c.asksTheServer);
    }
    EXPECT_EQ(ReadBytes(Persistent() + "/extra/kept.bin"), "installed");
    EXPECT_FALSE(std::filesystem::exists(Persistent() + "/extra/gone.bin"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Persistent()).parent_path() / "outside.bin"));
    EXPECT_EQ(ReadBytes(Persistent() + "/versions.csv"), installedManifest);
}

class UpdateDownLoadInfoTest : public DownloadTest {};

TEST_F(UpdateDownLoadInfoTest, StoresOnlyBytesThatMatchTheRemoteRecord) {
    // Both texts are 9 bytes long, so the two records differ in digest but not in size.
    Prepare({{"lobby/atlas", "old atlas", ""}}, {{"lobby/atlas", "new atlas", ""}});
    scene_.manager->localVersionInfo->CreateDict();
    auto& m = *scene_.manager;
    Engine::Log::Capture log;
    // Wrong bytes for a listed name and any bytes for an unlisted one are both refused. Each
    // refusal logs one error, which gives the two counted below, and the installed file stays as
    // it was.
    EXPECT_FALSE(m.UpdateDownLoadInfo("lobby/atlas", "<html>proxy error</html>"));
    EXPECT_FALSE(m.UpdateDownLoadInfo("not/listed", "x"));
    EXPECT_EQ(ReadBytes(Persistent() + "/lobby/atlas"), "old atlas");
    EXPECT_EQ(log->Texts(Engine::LogLevel::Error).size(), 2u);

    EXPECT_TRUE(m.UpdateDownLoadInfo("lobby/atlas", "new atlas"));
    EXPECT_EQ(ReadBytes(Persistent() + "/lobby/atlas"), "new atlas");
    EXPECT_TRUE(log->Contains("动态下载保存文件成功lobby/atlas"));
    EXPECT_EQ(DiskManifest().GetVersionFileInfo("lobby/atlas")->md5, FileDigest::Md5("new atlas"));
    ExpectManifestMatchesDisk();
    // The address is built from remoteUrl, the platform folder, the version and the listed path.
    EXPECT_EQ(m.GetAssetBundleDownloadUrl("lobby/atlas"), server_.BaseUrl() + "/version/Android/2.0.0/lobby/atlas");
}

}  // namespace
}  // namespace Tovela::Test
