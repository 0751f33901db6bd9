#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Tovela::Test {
namespace {

class InitDownLoadGameTest : public DownloadTest {
protected:
    struct Run {
        std::vector<std::pair<uint64_t, uint64_t>> progress;
        int successes = 0;
        std::vector<EUpdateError> errors;
        double totalReportedAt = -1, succeededAt = -1;
        bool Ended() const { return successes > 0 || !errors.empty(); }
    };

    // Starts the launch-time download of what differs; the run is filled in as frames pass.
    std::shared_ptr<Run> Start() {
        auto run = std::make_shared<Run>();
        auto& m = *scene_.manager;
        m.needDownLoadSize = 0;
        m.needDownLoadQueue = GloablVersionTool::GetNeedDownLoad(m.needDownLoadSize);
        const uint64_t total = m.needDownLoadSize;
        m.StartUpdate(
            [run, total](uint64_t done, uint64_t all) {
                run->progress.emplace_back(done, all);
                if (done == total && all == total) run->totalReportedAt = Engine::Time::timeAsDouble();
            },
            [run] {
                ++run->successes;
                run->succeededAt = Engine::Time::timeAsDouble();
            },
            [run](EUpdateError e) { run->errors.push_back(e); });
        return run;
    }
};

TEST_F(InitDownLoadGameTest, StartsOneFilePerFrameThenReportsTheTotalOnceAndSucceedsLater) {
    std::vector<Content> remote;
    for (int i = 0; i < 4; ++i) remote.push_back({"lobby/file" + std::to_string(i), std::string(3000 + i, 'a' + i), ""});
    remote.push_back({"same", "unchanged", "1.0.0"});
    Prepare({{"same", "unchanged", ""}, {"lobby/file0", "old bytes", ""}}, remote);
    auto run = Start();
    auto* driver = scene_.initDownLoad;
    for (size_t started = 1; started <= 4; ++started) {
        EXPECT_EQ(driver->downLoadSizeList.size(), started);
        EXPECT_TRUE(run->progress.empty());
        Frames(1);
    }
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }));
    ASSERT_TRUE(run->errors.empty());
    EXPECT_EQ(run->successes, 1);
    const uint64_t total = 3000 + 3001 + 3002 + 3003;
    ASSERT_FALSE(run->progress.empty());
    for (size_t i = 0; i + 1 < run->progress.size(); ++i) EXPECT_LT(run->progress[i].first, total);
    EXPECT_EQ(run->progress.back(), std::make_pair(total, total));
    EXPECT_GE(run->succeededAt - run->totalReportedAt, 0.1 - 1e-6);

    VersionInfo onDisk = DiskManifest();
    EXPECT_EQ(onDisk.version, "2.0.0");
    EXPECT_EQ(onDisk.infoList.size(), 5u);
    ExpectManifestMatchesDisk();
    EXPECT_EQ(ReadBytes(Persistent() + "/lobby/file3"), std::string(3003, 'd'));
}

TEST_F(InitDownLoadGameTest, WrongBytesAreRetriedThenAnsweredWithMD5Error) {
    const std::string good(5000, 'g');
    Prepare({{"lobby/a", "installed", ""}}, {{"lobby/a", good, ""}, {"lobby/b", "fine", ""}});
    // A proxy's page in place of the file: complete, status 200, and wrong.
    server_.SetFault("/version/Android/2.0.0/lobby/a", Fault::Body("<html>captive portal</html>"));
    auto run = Start();
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }));
    EXPECT_EQ(run->errors, std::vector<EUpdateError>{EUpdateError::MD5Error});
    EXPECT_EQ(run->successes, 0);
    EXPECT_EQ(RequestsFor("lobby/a"), 4u);  // the first answer and three retries
    // The installed file stays, and the manifest names only whole files.
    EXPECT_EQ(ReadBytes(Persistent() + "/lobby/a"), "installed");
    ExpectManifestMatchesDisk();
}

TEST_F(InitDownLoadGameTest, TruncatedBodiesAreRetriedUntilTheFileArrivesWhole) {
    const std::string big(600 * 1024, 'z');  // large enough to stream to its temporary file
    Prepare({}, {{"big.bin", big, ""}, {"small", "s", ""}});
    server_.SetFault("/version/Android/2.0.0/big.bin", Fault::ShortBy(1000).Times(2));
    server_.SetFault("/version/Android/2.0.0/small", Fault::Corrupt().Times(1));
    auto run = Start();
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }));
    EXPECT_TRUE(run->errors.empty());
    EXPECT_EQ(RequestsFor("big.bin"), 3u);
    EXPECT_EQ(RequestsFor("small"), 2u);
    EXPECT_EQ(ReadBytes(Persistent() + "/big.bin"), big);
    ExpectManifestMatchesDisk();
    // No temporary file is left beside the targets.
    for (auto& e : std::filesystem::recursive_directory_iterator(Persistent()))
        EXPECT_EQ(e.path().filename().string().find(".tvpart-"), std::string::npos) << e.path();
}

TEST_F(InitDownLoadGameTest, AFileTheServerRefusesEndsTheRunWithNetError) {
    Prepare({}, {{"never/published", "x", ""}, {"ok", "y", ""}});
    std::filesystem::remove(server_.Root() + "/version/Android/2.0.0/never/published");
    Engine::Log::Capture log;
    auto run = Start();
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }));
    EXPECT_EQ(run->errors, std::vector<EUpdateError>{EUpdateError::NetError});
    EXPECT_EQ(RequestsFor("never/published"), 10u);
    EXPECT_TRUE(std::filesystem::exists(Persistent() + "/ok"));
    ExpectManifestMatchesDisk();
    EXPECT_FALSE(log->Texts(Engine::LogLevel::Warning).empty());
}

TEST_F(InitDownLoadGameTest, NetworkFailuresKeepRetryingWithAWarningEveryTwentiethAttempt) {
    Prepare({}, {{"flaky", "bytes", ""}});
    server_.SetFault("/version/Android/2.0.0/flaky", Fault::ResetAfter(0).Times(21));
    Engine::Log::Capture log;
    auto run = Start();
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }, 20000, 60));
    EXPECT_TRUE(run->errors.empty());
    EXPECT_EQ(RequestsFor("flaky"), 22u);
    size_t warnings = 0;
    for (const auto& w : log->Texts(Engine::LogLevel::Warning)) warnings += w.find("flaky") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
}

// In package-only mode the files come from the package: one that is not there does not come
// back by waiting, so it fails at once instead of being retried as a lost connection.
TEST_F(InitDownLoadGameTest, PackageOnlyWithAMissingPackagedFileFailsTheRunAtOnce) {
    Prepare({{"lobby/kept", "installed", ""}}, {{"lobby/kept", "shipped", ""}, {"lobby/absent", "never shipped", ""}});
    scene_.manager->GameParam = "local";
    WriteBytes(Package() + "/lobby/kept", "shipped");
    Engine::Log::Capture log;
    auto run = Start();
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }, 600, 20));
    EXPECT_EQ(run->errors, std::vector<EUpdateError>{EUpdateError::NetError});
    EXPECT_EQ(run->successes, 0);
    EXPECT_EQ(ReadBytes(Persistent() + "/lobby/kept"), "shipped");
    EXPECT_FALSE(std::filesystem::exists(Persistent() + "/lobby/absent"));
    ExpectManifestMatchesDisk();
    EXPECT_FALSE(DiskManifest().GetVersionFileInfo("lobby/absent"));
    bool named = false;
    for (const auto& w : log->Texts(Engine::LogLevel::Warning)) named = named || w.find("lobby/absent") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(InitDownLoadGameTest, AnEscapingPathIsRefusedAndNothingIsWritten) {
    Prepare({}, {{"fine", "f", ""}});
    auto& m = *scene_.manager;
    m.remoteVersionInfo->AddFileInfo(std::make_shared<VersionFileInfo>("../outside.txt", FileDigest::Md5("evil"), 4, "2.0.0"));
    server_.WriteFile("version/Android/outside.txt", "evil");
    Engine::Log::Capture log;
    auto run = Start();
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }));
    EXPECT_EQ(run->errors, std::vector<EUpdateError>{EUpdateError::NetError});
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Persistent()).parent_path() / "outside.txt"));
    bool named = false;
    for (const auto& e : log->Texts(Engine::LogLevel::Error)) named = named || e.find("../outside.txt") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_TRUE(server_.RequestsFor("/version/Android/outside.txt").empty());
}

TEST_F(InitDownLoadGameTest, ARepeatedPathCompletesOnceEveryPathHasArrived) {
    Prepare({}, {{"a", "first", ""}, {"b", "bee", ""}});
    auto& m = *scene_.manager;
    m.remoteVersionInfo->infoList.push_back(m.remoteVersionInfo->infoList[0]);
    VersionFileQueue queue(m.remoteVersionInfo->infoList.begin(), m.remoteVersionInfo->infoList.end());
    auto run = std::make_shared<Run>();
    scene_.initDownLoad->SetEvent([run] { ++run->successes; }, nullptr, [run](EUpdateError e) { run->errors.push_back(e); });
    scene_.initDownLoad->StartDownLoad(std::make_shared<VersionFileQueue>(queue), 13);
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }));
    EXPECT_EQ(run->successes, 1);
    ExpectManifestMatchesDisk();
}

}  // namespace
}  // namespace Tovela::Test
