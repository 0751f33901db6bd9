#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "launch/FetchAttempts.h"
#include "util/AtomicFile.h"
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

    // Temporary files of the landing left under the data directory.
    std::vector<std::string> AtomicFileLeftovers() {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(Persistent()))
            if (AtomicFile::IsTempName(e.path().filename().string())) found.push_back(e.path().string());
        return found;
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
    EXPECT_EQ(onDisk.RecordCount(), 5u);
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

TEST_F(InitDownLoadGameTest, AFileTheDiskRefusesFailsAtOnceWhileTheOthersLand) {
    // Larger than the pieces the writers may hold at once, so the frames wait for them too.
    std::string big(5 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) ^ (i >> 9));
    Prepare({}, {{"blocked/small", "s", ""}, {"blocked/big.bin", big, ""}, {"ok/big.bin", big, ""}, {"ok/small", "fine", ""}});
    // A file where the folder should be: no temporary file can be made beside either target.
    WriteBytes(Persistent() + "/blocked", "a file, not a folder");
    Engine::Log::Capture log;
    auto run = Start();
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }));
    EXPECT_EQ(run->errors, std::vector<EUpdateError>{EUpdateError::NetError});
    // Waiting does not bring the disk back: neither is asked for again.
    EXPECT_EQ(RequestsFor("blocked/small"), 1u);
    EXPECT_EQ(RequestsFor("blocked/big.bin"), 1u);
    EXPECT_EQ(ReadBytes(Persistent() + "/ok/big.bin"), big);
    EXPECT_EQ(ReadBytes(Persistent() + "/ok/small"), "fine");
    ExpectManifestMatchesDisk();
    EXPECT_TRUE(AtomicFileLeftovers().empty());
    for (const char* path : {"blocked/small", "blocked/big.bin"}) {
        bool named = false;
        for (const auto& e : log->Texts(Engine::LogLevel::Error))
            named = named || (e.find("cannot store") != std::string::npos && e.find(path) != std::string::npos);
        EXPECT_TRUE(named) << path;
    }
}

TEST_F(InitDownLoadGameTest, NetworkFailuresKeepRetryingWithAWarningEveryTwentiethAttempt) {
    // Short waits: the back-off itself is measured below.
    LaunchSettings::Get().retryFirstWaitSeconds = 0.02f;
    LaunchSettings::Get().retryLongestWaitSeconds = 0.1f;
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
    auto a = m.remoteVersionInfo->GetVersionFileInfo("a");
    VersionFileQueue queue{a, m.remoteVersionInfo->GetVersionFileInfo("b"), a};
    auto run = std::make_shared<Run>();
    scene_.initDownLoad->SetEvent([run] { ++run->successes; }, nullptr, [run](EUpdateError e) { run->errors.push_back(e); });
    scene_.initDownLoad->StartDownLoad(std::make_shared<VersionFileQueue>(queue), 13);
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }));
    EXPECT_EQ(run->successes, 1);
    ExpectManifestMatchesDisk();
}

// Bytes that tell one offset from another, so a resume that appends at the wrong place fails the
// digest.
std::string Patterned(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

// A large file whose transfers break after some bytes asks only for the rest, with the
// validator of the answer that began it; a server that ignores Range, or whose file changed
// (another validator), gets the whole file asked again and the right bytes still land.
TEST_F(InitDownLoadGameTest, ABrokenLargeFileResumesWhereItBrokeUnlessTheServerCannotOrTheFileChanged) {
    constexpr long kMiB = 1 << 20;
    struct Case {
        const char* name;
        size_t size;
        Fault fault;
        size_t minRequests;       // at least this many requests ...
        double maxTransferred;    // ... and at most this many times the size received
        bool laterAsksRange;      // the second request carries Range and If-Range
    };
    Fault ignoring = Fault::ResetAfter(2 * kMiB).Times(3);
    ignoring.ignoreRange = true;
    const Case cases[] = {
        {"reset after every 2 MiB", 20 * kMiB, Fault::ResetAfter(2 * kMiB), 10, 1.2, true},
        {"server ignores Range", 4 * kMiB, ignoring, 4, 2.6, true},
        {"validator changed", 4 * kMiB, Fault::ResetAfter(2 * kMiB).Times(1).WithHeader("ETag", "\"replaced\""), 2,
         1.6, true},
    };
    uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "big/" + std::to_string(seed) + ".bin";
        const std::string bytes = Patterned(c.size, seed++);
        Prepare({}, {{path, bytes, ""}});
        server_.SetFault("/version/Android/2.0.0/" + path, c.fault);
        server_.ForgetRequests();
        auto run = Start();
        ASSERT_TRUE(RunUntil([&] { return run->Ended(); }, 20000, 120));
        ASSERT_TRUE(run->errors.empty());
        EXPECT_TRUE(ReadBytes(Persistent() + "/" + path) == bytes);
        ExpectManifestMatchesDisk();

        auto seen = server_.RequestsFor("/version/Android/2.0.0/" + path);
        ASSERT_GE(seen.size(), c.minRequests);
        EXPECT_EQ(seen[0].Header("Range"), "");
        if (c.laterAsksRange) {
            // What the first attempt kept (a reset drops what the client had not read yet).
            const std::string range = seen[1].Header("Range");
            EXPECT_EQ(range.rfind("bytes=", 0), 0u) << range;
            EXPECT_GT(std::atol(range.c_str() + 6), 0) << range;
            EXPECT_NE(seen[1].Header("If-Range"), "");
        }
        uint64_t received = 0;
        for (const auto& task : scene_.initDownLoad->downLoadSizeList)
            if (task->fileInfo->path == path) received = task->fetch().receivedBytes();
        EXPECT_GE(received, c.size);
        EXPECT_LE(static_cast<double>(received), c.maxTransferred * static_cast<double>(c.size));
        EXPECT_TRUE(AtomicFileLeftovers().empty());
    }
    // The changed file: its second answer was the whole file (If-Range named the old ETag).
    auto changed = server_.RequestsFor("/version/Android/2.0.0/big/3.bin");
    ASSERT_GE(changed.size(), 2u);
    EXPECT_EQ(changed[1].Header("If-Range"), "\"replaced\"");
}

// Network-error retries of one file back off: the waits double from the first up to the
// longest, each drawn within the jitter below the wait due, and progress starts them over.
TEST_F(InitDownLoadGameTest, NetworkRetriesBackOffWithJitterAndProgressStartsTheWaitsOver) {
    FetchAttempts attempts;
    const float due[] = {0.5f, 1, 2, 4, 8, 16, 30, 30};
    for (float d : due) {
        float wait = attempts.NextNetworkWait();
        EXPECT_LE(wait, d + 1e-4f);
        EXPECT_GE(wait, d * 0.5f - 1e-4f);
    }
    attempts.OnProgress();
    EXPECT_LE(attempts.NextNetworkWait(), 0.5f + 1e-4f);

    // On the stepped clock the waits are frames: eight refused attempts of one file wait about
    // 0.5 + 1 + ... + 30 s (at least half of it, with the jitter) before the ninth succeeds.
    Prepare({}, {{"refused", "bytes", ""}});
    server_.SetFault("/version/Android/2.0.0/refused", Fault::ResetAfter(0).Times(8));
    auto run = Start();
    const double started = Engine::Time::timeAsDouble();
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }, 20000, 60));
    EXPECT_TRUE(run->errors.empty());
    EXPECT_EQ(RequestsFor("refused"), 9u);
    const double waited = Engine::Time::timeAsDouble() - started;
    EXPECT_GE(waited, (0.5 + 1 + 2 + 4 + 8 + 16 + 30 + 30) * 0.5);
    EXPECT_LE(waited, 0.5 + 1 + 2 + 4 + 8 + 16 + 30 + 30 + 2);
}

// When the update does not fit the free space (with its margin), nothing is fetched, the log
// says by how much, and the launcher hears an error it can retry.
TEST_F(InitDownLoadGameTest, AnUpdateThatDoesNotFitTheFreeSpaceFetchesNothing) {
    Prepare({{"lobby/a", "installed", ""}}, {{"lobby/a", std::string(3000, 'n'), ""}});
    const std::string installedManifest = ReadBytes(Persistent() + "/versions.csv");
    // 3000 bytes + 10% + 16 MiB do not fit 16 MiB.
    LaunchSettings::Get().freeSpaceProbe = [](const std::string&) { return std::optional<unsigned long long>(16 << 20); };
    Engine::Log::Capture log;
    auto run = Start();
    ASSERT_TRUE(RunUntil([&] { return run->Ended(); }, 100));
    EXPECT_EQ(run->errors, std::vector<EUpdateError>{EUpdateError::NetError});
    EXPECT_TRUE(log->Contains("Not enough free space: 16.0 MB needed, 16.0 MB free"));
    ASSERT_TRUE(scene_.initDownLoad->spaceShortfall);
    EXPECT_EQ(scene_.initDownLoad->spaceShortfall->needed, 3000u + 300u + (16u << 20));
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(ReadBytes(Persistent() + "/versions.csv"), installedManifest);
    EXPECT_EQ(ReadBytes(Persistent() + "/lobby/a"), "installed");

    // With room the same update goes through.
    LaunchSettings::Get().freeSpaceProbe = [](const std::string&) { return std::optional<unsigned long long>(17 << 20); };
    auto again = Start();
    ASSERT_TRUE(RunUntil([&] { return again->Ended(); }));
    EXPECT_EQ(again->successes, 1);
    EXPECT_FALSE(scene_.initDownLoad->spaceShortfall);
}

}  // namespace
}  // namespace Tovela::Test
