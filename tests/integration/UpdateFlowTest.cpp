// The boot against a real local update server, from the first frame of the launcher to the
// script start: first start with copy, update, no update, package-only mode, domain failover,
// the error panel and its retry, restart, and the faults the download refuses to install.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "BootFixture.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"

namespace Tovela::Test {
namespace {

// Adds nothing to the fixture; the name groups the tests. A typical test ships a package,
// publishes a server version, starts the client and runs frames until a log line, a request or a
// panel shows up. The outcome is then read from the captured log, the server's request list and
// the data directory, so log texts compared here have to change together with the code that writes
// them.
class UpdateFlowTest : public BootTest {};

TEST_F(UpdateFlowTest, AFirstStartCopiesTheShippedContentThenUpdatesAndStartsTheScripts) {
    Ship(Config());
    auto served = Serve("1.0.1", {{"lobby/main", std::string(3000, 'M'), ""}, {"lobby/new", "added", ""}});
    StartClient();
    ASSERT_TRUE(ReachesScripts());
    // The copy ran to its end before anything was asked of the server.
    EXPECT_LT(Index("写入copy verison1.0.0"), IndexStartingWith("RemoteVersion URL:"));
    // The size is in units of 1024 bytes and counts just what differs from the installed files:
    // 3000 bytes of lobby/main plus 5 bytes of "added" make 3005, and 3005 / 1024 prints as
    // 2.93457.
    EXPECT_NE(IndexStartingWith("need update size =2.93457"), std::string::npos);
    // Holds the shipped version, not the updated one: the copy records what it took from the
    // package, and the later update to 1.0.1 leaves that value alone.
    EXPECT_EQ(Engine::PlayerPrefs::GetString("copyVersion"), "1.0.0");
    ExpectInstalled(served, "1.0.1");
    EXPECT_EQ(AssetBundleMgr::LoadABPath, Persistent());
    EXPECT_EQ(Screen()->gameObject()->name(), "uiinit");
    EXPECT_EQ(Screen()->transform()->parent(), scene_.root->transform());
}

// Boots twice on one data directory: first with a copy from the package, then with everything
// already installed. Both must find nothing to download, because the server publishes the shipped
// version without changes.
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
    // A fresh capture, so that lines logged by the first boot can neither satisfy nor spoil the
    // checks on the second.
    log_ = std::make_unique<Engine::Log::Capture>();
    StartClient();
    // Set after the scene is built but before the frames that load the screen, so the boot sees
    // the empty name and has to fill in the default itself.
    scene_.launch->uiloadingPath = "";
    ASSERT_TRUE(ReachesScripts());
    EXPECT_FALSE(Shows("写入copy verison1.0.0"));
    EXPECT_TRUE(Shows("no need update"));
    EXPECT_EQ(scene_.launch->uiloadingPath, "uiinit");
    EXPECT_TRUE(Screen());
}

TEST_F(UpdateFlowTest, AShippedFileListThatCannotBeReadSkipsTheCopyButNotTheBoot) {
    // One way the shipped list can be unreadable, with the start of the log line the boot must
    // write for it.
    struct Case {
        const char* name;
        const char* list;  // null: the package has no file list
        const char* line;
    };
    const Case cases[] = {
        {"not a list", R"({"path": "", "pathName": "config.bytes"})", "FileInfos.txt: the file list is not a JSON array"},
        {"missing", nullptr, "FileInfos.txt: Cannot read local file "},
    };
    // Each case needs a true first start, so the engine state and the data directory are thrown
    // away and the package is shipped again, which also restores what the previous case removed or
    // overwrote.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Runtime::Get().Reset();
        // The preferences are kept in a database inside the data directory, so it is closed before
        // that directory is deleted. Otherwise a copyVersion stored by an earlier run could still
        // be seen.
        Engine::PlayerPrefs::Close();
        std::filesystem::remove_all(Persistent());
        std::filesystem::create_directories(Persistent());
        log_ = std::make_unique<Engine::Log::Capture>();
        Ship(Config());
        Serve("1.0.0", {});
        std::filesystem::remove(Package() + "/FileInfos.txt");
        if (c.list) WriteBytes(Package() + "/FileInfos.txt", c.list);
        StartClient();
        // Stops at the first question to the server instead of running to the scripts. An update
        // from there on could write a manifest of its own, and the check for a missing
        // versions.csv below would no longer tell whether the copy was skipped.
        ASSERT_TRUE(RunUntil([&] { return IndexStartingWith("RemoteVersion URL:") != std::string::npos; }));
        EXPECT_NE(IndexStartingWith(c.line), std::string::npos);
        EXPECT_FALSE(Engine::PlayerPrefs::HasKey("copyVersion"));  // the next start copies again
        EXPECT_FALSE(std::filesystem::exists(Persistent() + "/versions.csv"));
    }
}

// Server and package have the same version, 1.0.0, so the download can't come from a version
// difference: it is the record missing from the installed manifest that makes the update fetch the
// file.
TEST_F(UpdateFlowTest, AShippedFileThatDoesNotMatchItsManifestIsLeftToTheUpdate) {
    Ship(Config());
    auto served = Serve("1.0.0", {});
    // Has to follow Ship, so that the shipped manifest keeps the digest of the good bytes and the
    // file no longer matches it.
    WriteBytes(Package() + "/lobby/main", "damaged in the package");
    StartClient();
    ASSERT_TRUE(ReachesScripts());
    EXPECT_NE(IndexStartingWith("shipped file lobby/main does not match its manifest"), std::string::npos);
    // The copy installed the rest and left the damaged file out of the manifest, so the update
    // fetched it.
    EXPECT_LT(Index("写入copy verison1.0.0"), IndexStartingWith("need update size ="));
    EXPECT_EQ(server_.RequestsFor("/version/Android/1.0.0/lobby/main").size(), 1u);
    EXPECT_EQ(server_.RequestsFor("/version/Android/1.0.0/lobby/new").size(), 0u);
    ExpectInstalled(served, "1.0.0");
}

// The loading screen is the first thing the boot needs: a damaged installed copy falls back to
// the packaged one; without any template the boot stops with an error line and asks nothing.
TEST_F(UpdateFlowTest, TheLoadingScreenFallsBackToThePackageOrStopsTheBoot) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool starts;
        const char* line;
    };
    // Writes a bundle that is well formed but whose single object is called "other". Opening it
    // succeeds and the lookup of "uiinit" fails, which is a different path from a bundle that
    // can't be opened.
    auto withoutTemplate = [&] {
        Engine::BundleWriter writer("uiinit");
        std::string json = R"({"format":1,"root":{"name":"other","id":"r","transform":{"id":"t","type":"RectTransform"},
                               "components":[],"children":[]}})";
        writer.AddAsset("other", Engine::AssetKind::GameObject, std::vector<uint8_t>(json.begin(), json.end()));
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(Package() + "/uiinit", &error)) << error;
    };
    const Case cases[] = {
        {"damaged installed copy", [&] { WriteBytes(Persistent() + "/uiinit", "PK\x03\x04 not a bundle"); }, true,
         "uiinit: the installed bundle cannot be opened, using the packaged one"},
        {"no template in the bundle", withoutTemplate, false,
         "uiinit: the bundle holds no loading screen template named uiinit"},
        {"no bundle anywhere", [&] { std::filesystem::remove(Package() + "/uiinit"); }, false, "uiinit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Runtime::Get().Reset();
        // Loaded bundles are shared state that outlives a scene. They are dropped between cases,
        // since a bundle still loaded from the last case would hide the damaged or missing file.
        AssetBundleMgr::Reset();
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        Engine::PlayerPrefs::Close();
        std::filesystem::remove_all(Persistent());
        std::filesystem::create_directories(Persistent());
        Ship(Config());
        Serve("1.0.0", {});
        // The first case talks to the server, and the later ones expect an empty request list, so
        // each case starts counting from zero.
        server_.ForgetRequests();
        // Runs after the wipe and after Ship, both of which would undo the damage it does.
        c.prepare();
        log_ = std::make_unique<Engine::Log::Capture>();
        StartClient();
        if (c.starts) {
            ASSERT_TRUE(ReachesScripts());
            EXPECT_TRUE(Screen());
        } else {
            // Nothing signals a boot that has stopped, so a fixed number of frames gives it the
            // chance to go on before the checks that nothing happened.
            Frames(120);
            EXPECT_FALSE(Screen());
            EXPECT_TRUE(server_.Requests().empty());
            EXPECT_FALSE(Shows("streamingAssetsPath 读取config"));
        }
        auto errors = (*log_)->Texts(Engine::LogLevel::Error);
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.line), errors.end());
    }
}

// No version is published here. With gameParam "local" the manifest to compare with is read from
// the package itself, so the comparison finds no difference and the scripts start.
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
    // The index counts from zero: both dead addresses were tried and passed over, leaving 2 for
    // the third.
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
    // Runs on after the first answer so that a second call of the callback would land in the list
    // and fail the comparison with exactly one entry.
    Frames(30);
    EXPECT_EQ(answers, std::vector<EUpdateError>{EUpdateError::HttpUrlError});
}

TEST_F(UpdateFlowTest, AManifestThatNeverArrivesEndsAfterTwentyRetries) {
    Ship(Config());
    Serve("1.0.1", {{"lobby/main", "changed", ""}});
    server_.SetFault("/version/Android/1.0.1/versions.csv", Fault::Status(404));
    StartClient();
    ASSERT_TRUE(WaitForErrorPanel());
    // One first try plus twenty retries make 21. The version list below is requested equally
    // often, so a retry starts the check over from version.txt instead of repeating just the
    // manifest request.
    EXPECT_EQ(server_.RequestsFor("/version/Android/1.0.1/versions.csv").size(), 21u);
    EXPECT_EQ(server_.RequestsFor("/version/Android/version.txt").size(), 21u);
    EXPECT_EQ(Count("OnRequestVersionInfoFail"), 21u);
}

TEST_F(UpdateFlowTest, TheRetryPanelChecksAgainOncePerConfirmOneSecondLater) {
    // The list of addresses is empty and the single updateUrl is set, so this boot also covers the
    // fallback from one to the other.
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
    // Measured in engine time from just after the click; the tiny tolerance absorbs rounding in
    // the summed frame times.
    EXPECT_GE(Engine::Time::timeAsDouble() - confirmedAt, 1.0 - 1e-6);
    ASSERT_TRUE(ReachesScripts());
    // Exactly one more request: the confirm started a single check, and that one succeeded.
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
    // Still the values read by the first boot; rereading the file would have given version 9.0.0
    // and channel 5.
    EXPECT_EQ(scene_.manager->resVersion, "1.0.0");
    EXPECT_EQ(scene_.manager->channel, 1);
    EXPECT_EQ(Screen(), screen);
}

TEST_F(UpdateFlowTest, WrongBytesShowTheErrorPanelAndARetryInstallsTheRightOnes) {
    Ship(Config());
    auto served = Serve("1.0.1", {{"lobby/main", std::string(4000, 'N'), ""}});
    // The fault wears off after four responses and is not cleared by the test, so the first run
    // meets wrong bytes and the retry gets the right ones.
    server_.SetFault("/version/Android/1.0.1/lobby/main", Fault::Corrupt().Times(4));
    StartClient();
    ASSERT_TRUE(WaitForErrorPanel());
    EXPECT_TRUE(Shows("这里报错了"));
    // What was installed before is still whole, and the manifest says so.
    auto onDisk = VersionInfo::Parse(ReadBytes(Persistent() + "/versions.csv"), true);
    ASSERT_TRUE(onDisk.ok());
    for (const auto& r : onDisk.info->FileInfos())
        EXPECT_EQ(FileDigest::Md5(ReadBytes(Persistent() + "/" + r->path)), r->md5) << r->path;

    Screen()->OnClickConfirm();
    ASSERT_TRUE(ReachesScripts());
    ExpectInstalled(served, "1.0.1");
}

// An update that does not fit the free space downloads nothing; the error panel says so in the
// player's language (the log in English), and its retry checks again: once there is room the
// update goes through.
TEST_F(UpdateFlowTest, AnUpdateThatDoesNotFitShowsTheFreeSpaceInThePlayersLanguageUntilThereIsRoom) {
    Ship(Config());
    auto served = Serve("1.0.1", {{"lobby/main", std::string(4000, 'N'), ""}});
    // Shared with the probe, which is stored in global settings and so must not refer to a local
    // variable. Changing the value later changes what the next check sees.
    auto freeBytes = std::make_shared<unsigned long long>(8ull << 20);
    LaunchSettings::Get().freeSpaceProbe = [freeBytes](const std::string&) {
        return std::optional<unsigned long long>(*freeBytes);
    };
    // The changed file has just 4000 bytes, yet 16.0 MB are asked for: the check demands a reserve
    // far above the download size. 8 MB therefore fails, and the 64 MB set later pass.
    const std::string english = "Not enough free space: 16.0 MB needed, 8.0 MB free";
    auto panelSays = [&](const std::string& text) {
        return RunUntil([&] { return Screen() && Screen()->tipsPanel->activeSelf() && Screen()->panelTips->text() == text; },
                        200000, 30);
    };
    StartClient();
    ASSERT_TRUE(panelSays(english));
    EXPECT_TRUE(Shows(english));
    EXPECT_TRUE(server_.RequestsFor("/version/Android/1.0.1/lobby/main").empty());

    // Switched before the confirm so that the next check builds its message in Portuguese. The
    // text differs from the one already on the panel, so the wait can't be met by the old message.
    Screen()->languangeId = static_cast<int32_t>(Language::Portuguese);
    Screen()->OnClickConfirm();
    ASSERT_TRUE(panelSays("Espaço livre insuficiente: 16.0 MB necessários, 8.0 MB livres"));
    // The second failure is logged in English too, although the panel showed Portuguese.
    EXPECT_EQ(Count(english), 2u);

    *freeBytes = 64ull << 20;
    Screen()->OnClickConfirm();
    ASSERT_TRUE(ReachesScripts());
    ExpectInstalled(served, "1.0.1");
}

TEST_F(UpdateFlowTest, AManifestPathThatEscapesIsNeverWritten) {
    Ship(Config());
    Serve("1.0.1", {{"lobby/main", "changed", ""}});
    // Where "../escaped.txt" would land if it were simply joined to the data directory.
    const std::string outside = std::filesystem::path(Persistent()).parent_path().string() + "/escaped.txt";
    std::string manifest = ReadBytes(server_.Root() + "/version/Android/1.0.1/versions.csv");
    // Digest and size are right for the one byte "x", so the path is the sole reason to turn the
    // record down. It is appended after Serve, which writes the manifest.
    manifest += "../escaped.txt," + FileDigest::Md5("x") + ",1,1.0.1\n";
    server_.WriteFile("version/Android/1.0.1/versions.csv", manifest);
    // Places the file where the address resolves once ".." is applied, so a missing file on the
    // server can't be what keeps it from being stored.
    server_.WriteFile("version/Android/escaped.txt", "x");
    StartClient();
    ASSERT_TRUE(WaitForErrorPanel());
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_TRUE(Shows("refused to store \"../escaped.txt\": path holds a \"..\" segment"));
}

}  // namespace
}  // namespace Tovela::Test
