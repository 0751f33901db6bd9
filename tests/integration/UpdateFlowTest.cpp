// The boot against a real local update server, from the first frame of the launcher to the
// script start: first start with copy, update, no update, package-only mode, domain failover,
// the error panel and its retry, restart, and the faults the download refuses to install.
#include <gtest/gtest.h>

#include "BootFixture.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"

namespace Tovela::Test {
namespace {

class UpdateFlowTest : public BootTest {};

TEST_F(UpdateFlowTest, AFirstStartCopiesTheShippedContentThenUpdatesAndStartsTheScripts) {
    Ship(Config());
    auto served = Serve("1.0.1", {{"lobby/main", std::string(3000, 'M'), ""}, {"lobby/new", "added", ""}});
    StartClient();
    ASSERT_TRUE(ReachesScripts());
    // The copy ran to its end before anything was asked of the server.
    EXPECT_LT(Index("写入copy verison1.0.0"), IndexStartingWith("RemoteVersion URL:"));
    EXPECT_NE(IndexStartingWith("need update size =2.93457"), std::string::npos);
    EXPECT_EQ(Engine::PlayerPrefs::GetString("copyVersion"), "1.0.0");
    ExpectInstalled(served, "1.0.1");
    EXPECT_EQ(AssetBundleMgr::LoadABPath, Persistent());
    EXPECT_EQ(Screen()->gameObject()->name(), "uiinit");
    EXPECT_EQ(Screen()->transform()->parent(), scene_.root->transform());
}

TEST_F(UpdateFlowTest, WithNothingNewTheBootGoesStraightToTheScripts) {
    Ship(Config());
    Serve("1.0.0", {});
    StartClient();
    ASSERT_TRUE(ReachesScripts());
    EXPECT_TRUE(Shows("no need update"));
    EXPECT_FALSE(Screen()->slider->gameObject()->activeSelf());

    // The next start finds everything installed: no copy, and the answer is the same. The
    // loading screen now comes from the installed bundle: the packaged one is not needed, and
    // an empty bundle name set in the scene means "uiinit".
    std::filesystem::remove(Package() + "/uiinit");
    Engine::Runtime::Get().Reset();
    log_ = std::make_unique<Engine::Log::Capture>();
    StartClient();
    scene_.launch->uiloadingPath = "";
    ASSERT_TRUE(ReachesScripts());
    EXPECT_FALSE(Shows("写入copy verison1.0.0"));
    EXPECT_TRUE(Shows("no need update"));
    EXPECT_EQ(scene_.launch->uiloadingPath, "uiinit");
    EXPECT_TRUE(Screen());
}

TEST_F(UpdateFlowTest, AShippedFileListThatIsNoListSkipsTheCopyButNotTheBoot) {
    Ship(Config());
    Serve("1.0.0", {});
    WriteBytes(Package() + "/FileInfos.txt", R"({"path": "", "pathName": "config.bytes"})");
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return IndexStartingWith("RemoteVersion URL:") != std::string::npos; }));
    EXPECT_TRUE(Shows("FileInfos.txt: the file list is not a JSON array"));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("copyVersion"));  // the next start copies again
    EXPECT_FALSE(std::filesystem::exists(Persistent() + "/versions.csv"));
}

TEST_F(UpdateFlowTest, PackageOnlyModeNeverAsksTheServer) {
    Ship(Config(R"("gameParam": "local")"));
    StartClient();
    ASSERT_TRUE(ReachesScripts());
    EXPECT_TRUE(Shows("ReadStreamingAssetsVersion url = " + Package() + "/versions.csv"));
    EXPECT_TRUE(Shows("no need update"));
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(UpdateFlowTest, OfThreeDomainsTheThirdThatAnswersIsTheOneUsed) {
    const std::string dead1 = "http://127.0.0.1:" + std::to_string(FaultServer::UnusedPort());
    const std::string dead2 = "http://127.0.0.1:" + std::to_string(FaultServer::UnusedPort());
    Ship(R"({"channel": 1, "version": "1.0.0", "gameParam": "all", "adJustToken": "", "updateUrls": [")" + dead1 +
         "\", \"" + dead2 + "\", \"" + server_.BaseUrl() + "\"]}");
    auto served = Serve("1.0.1", {{"lobby/main", "changed", ""}});
    StartClient();
    ASSERT_TRUE(ReachesScripts());
    EXPECT_EQ(scene_.manager->remoteUrl, server_.BaseUrl());
    EXPECT_EQ(scene_.manager->checkValidRmoveUrlIndex, 2);
    EXPECT_EQ(server_.RequestsFor("/version/Android/1.0.1/versions.csv").size(), 1u);
    ExpectInstalled(served, "1.0.1");
}

TEST_F(UpdateFlowTest, EveryDomainFailingShowsTheErrorPanel) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(FaultServer::UnusedPort());
    Ship(R"({"channel": 1, "version": "1.0.0", "gameParam": "all", "adJustToken": "", "updateUrls": [")" + dead +
         "\", \"" + dead + "/b\", \"" + dead + "/c\"]}");
    std::vector<EUpdateError> answers;
    StartClient();
    ASSERT_TRUE(WaitForErrorPanel());
    EXPECT_EQ(Screen()->panelTips->text(), "Network error, please retry");
    EXPECT_FALSE(Shows("StarGame"));
    // The answer is HttpUrlError, given once, after the third domain failed.
    scene_.manager->StartCheckUpdate([&](bool, const std::string&, uint64_t, EUpdateError e) { answers.push_back(e); });
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
    Frames(30);
    EXPECT_EQ(answers, std::vector<EUpdateError>{EUpdateError::HttpUrlError});
}

TEST_F(UpdateFlowTest, AManifestThatNeverArrivesEndsAfterTwentyRetries) {
    Ship(Config());
    Serve("1.0.1", {{"lobby/main", "changed", ""}});
    server_.SetFault("/version/Android/1.0.1/versions.csv", Fault::Status(404));
    StartClient();
    ASSERT_TRUE(WaitForErrorPanel());
    EXPECT_EQ(server_.RequestsFor("/version/Android/1.0.1/versions.csv").size(), 21u);
    EXPECT_EQ(server_.RequestsFor("/version/Android/version.txt").size(), 21u);
    EXPECT_EQ(Count("OnRequestVersionInfoFail"), 21u);
}

TEST_F(UpdateFlowTest, TheRetryPanelChecksAgainOncePerConfirmOneSecondLater) {
    Ship(R"({"channel": 1, "version": "1.0.0", "gameParam": "all", "adJustToken": "", "updateUrls": [],
             "updateUrl": ")" + server_.BaseUrl() + "\"}");
    Serve("1.0.0", {});
    server_.SetFault("/version/Android/version.txt", Fault::Status(503));
    StartClient();
    ASSERT_TRUE(WaitForErrorPanel());
    const size_t failed = server_.RequestsFor("/version/Android/version.txt").size();
    EXPECT_EQ(failed, 21u);

    server_.ClearFaults();
    Screen()->confirm->onClick.Invoke();
    EXPECT_FALSE(Screen()->tipsPanel->activeSelf());
    const double confirmedAt = Engine::Time::timeAsDouble();
    ASSERT_TRUE(RunUntil([&] { return server_.RequestsFor("/version/Android/version.txt").size() > failed; }));
    EXPECT_GE(Engine::Time::timeAsDouble() - confirmedAt, 1.0 - 1e-6);
    ASSERT_TRUE(ReachesScripts());
    EXPECT_EQ(server_.RequestsFor("/version/Android/version.txt").size(), failed + 1);
}

TEST_F(UpdateFlowTest, ARestartRunsTheBootAgainWithoutRereadingTheConfiguration) {
    Ship(Config());
    Serve("1.0.0", {});
    StartClient();
    ASSERT_TRUE(ReachesScripts());
    UIInitLoading* screen = Screen();
    // A configuration changed on disk is not read by a restart.
    WriteBytes(Persistent() + "/config.bytes", R"({"channel": 5, "version": "9.0.0"})");
    log_ = std::make_unique<Engine::Log::Capture>();
    scene_.manager->Restar();
    ASSERT_TRUE(ReachesScripts());
    EXPECT_TRUE(Shows("update manager Restar"));
    EXPECT_TRUE(Shows("no need update"));
    EXPECT_EQ(IndexStartingWith("从persistentDataPath 读取 "), std::string::npos);
    EXPECT_EQ(scene_.manager->resVersion, "1.0.0");
    EXPECT_EQ(scene_.manager->channel, 1);
    EXPECT_EQ(Screen(), screen);
}

TEST_F(UpdateFlowTest, WrongBytesShowTheErrorPanelAndARetryInstallsTheRightOnes) {
    Ship(Config());
    auto served = Serve("1.0.1", {{"lobby/main", std::string(4000, 'N'), ""}});
    server_.SetFault("/version/Android/1.0.1/lobby/main", Fault::Corrupt().Times(4));
    StartClient();
    ASSERT_TRUE(WaitForErrorPanel());
    EXPECT_TRUE(Shows("这里报错了"));
    // What was installed before is still whole, and the manifest says so.
    auto onDisk = VersionInfo::Parse(ReadBytes(Persistent() + "/versions.csv"), true);
    ASSERT_TRUE(onDisk.ok());
    for (const auto& r : onDisk.info->infoList)
        EXPECT_EQ(FileDigest::Md5(ReadBytes(Persistent() + "/" + r->path)), r->md5) << r->path;

    Screen()->OnClickConfirm();
    ASSERT_TRUE(ReachesScripts());
    ExpectInstalled(served, "1.0.1");
}

TEST_F(UpdateFlowTest, AManifestPathThatEscapesIsNeverWritten) {
    Ship(Config());
    Serve("1.0.1", {{"lobby/main", "changed", ""}});
    const std::string outside = std::filesystem::path(Persistent()).parent_path().string() + "/escaped.txt";
    std::string manifest = ReadBytes(server_.Root() + "/version/Android/1.0.1/versions.csv");
    manifest += "../escaped.txt," + FileDigest::Md5("x") + ",1,1.0.1\n";
    server_.WriteFile("version/Android/1.0.1/versions.csv", manifest);
    server_.WriteFile("version/Android/escaped.txt", "x");
    StartClient();
    ASSERT_TRUE(WaitForErrorPanel());
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_TRUE(Shows("refused to store \"../escaped.txt\": path holds a \"..\" segment"));
}

}  // namespace
}  // namespace Tovela::Test
