/*
 * Runs update checks against a local server and compares the answer, the requests sent, the log
 * and the manager's state. A check reads the version list, picks an entry for the channel, fetches
 * that version's manifest and compares it with the installed one; a failure on the way ends in an
 * error code. The tests publish content first, then start a check and pump frames until its
 * callback has run. Manager and server keep their state between checks of one test, so rounds that
 * repeat a check reset the version, domain index or recorded requests they depend on.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "DownloadFixture.h"
#include "platform/engine/Log.h"

namespace Tovela::Test {
namespace {

class UpdateCheckTest : public DownloadTest {
protected:
    // One call of the check's callback, its arguments in order.
    struct Answer {
        bool needUpdate = false;
        std::string version;
        uint64_t size = 0;
        EUpdateError error = EUpdateError::None;
    };
    void SetUp() override {
        // The base set-up comes first, since the lines below use its scene and the installed
        // folder. Tests start with version 1.0.0 installed and channel 7, and their version lists
        // are written for that.
        DownloadTest::SetUp();
        scene_.manager->channel = 7;
        Install(Persistent(), "1.0.0", {{"lobby/main", "installed", ""}});
    }
    // Runs one check to its end and returns all the answers it gave, so a test can also see a
    // doubled one. On a timeout the result is empty, which is why callers assert the size or read
    // with `at`.
    std::vector<Answer> Check() {
        // Shared with the callback, because the manager may still hold it after this function has
        // returned.
        auto answers = std::make_shared<std::vector<Answer>>();
        scene_.manager->StartCheckUpdate([answers](bool n, const std::string& v, uint64_t s, EUpdateError e) {
            answers->push_back({n, v, s, e});
        });
        EXPECT_TRUE(RunUntil([&] { return !answers->empty(); }));
        Frames(10);  // a second answer would show here
        return *answers;
    }
};

TEST_F(UpdateCheckTest, TheChannelsFirstNewEntryWinsAndOtherChannelsFallBackToTheLast) {
    Publish(server_, "1.0.5", {{"lobby/main", "five", ""}});
    Publish(server_, "1.0.6", {{"lobby/main", "six!", ""}});
    Publish(server_, "3.0.0", {{"lobby/main", "other", ""}});
    // With no version known, channel 7 takes 1.0.5, its first entry, although 1.0.6 is newer. The
    // next check knows 1.0.5 and moves on to 1.0.6.
    PublishVersionList(server_, R"([{"channel": 1, "version": "2.0.0"}, {"channel": 7, "version": "1.0.5"},
                                    {"channel": 7, "version": "1.0.6"}, {"channel": 9, "version": "3.0.0"}])");
    auto first = Check();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(scene_.manager->latestVersion, "1.0.5");
    EXPECT_TRUE(first[0].needUpdate);
    EXPECT_EQ(first[0].version, "1.0.5");
    EXPECT_EQ(first[0].size, 4u);
    // A later check in the same run passes over the version it knows.
    auto second = Check();
    EXPECT_EQ(scene_.manager->latestVersion, "1.0.6");
    // Both versions carry four bytes; a total carried over from the first check would give 8.
    EXPECT_EQ(second.at(0).size, 4u);  // this check's total alone

    // Channel 42 has no entry, so the last one in the list, 3.0.0 of channel 9, is taken.
    scene_.manager->channel = 42;
    scene_.manager->latestVersion.clear();
    auto other = Check();
    EXPECT_EQ(scene_.manager->latestVersion, "3.0.0");
    EXPECT_EQ(other.at(0).version, "3.0.0");
}

TEST_F(UpdateCheckTest, NothingChangedAnswersTheLocalVersion) {
    // "lobby/main" has the same bytes as the installed file and so the same digest.
    // "game_keno/atlas" is not installed, yet it doesn't make this check ask for an update: game
    // content is checked per game.
    Publish(server_, "1.0.1", {{"lobby/main", "installed", "1.0.0"}, {"game_keno/atlas", "per game", ""}});
    PublishVersionList(server_, R"([{"channel": 7, "version": "1.0.1"}])");
    Engine::Log::Capture log;
    auto answers = Check();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].needUpdate);
    // The answer names the installed version, not the 1.0.1 the list offered.
    EXPECT_EQ(answers[0].version, "1.0.0");
    EXPECT_EQ(answers[0].error, EUpdateError::None);
    EXPECT_TRUE(log->Contains("needDownLoadQueue == null  不需要下载"));
    EXPECT_TRUE(log->Contains("channel = 7   latestVersion = 1.0.1"));
}

TEST_F(UpdateCheckTest, AVersionListThatDoesNotReadIsRetriedThenAnsweredHttpUrlError) {
    // The first text is an object where an array is expected, the second an array without entries.
    // Both parse as JSON and still give no version.
    for (const char* versionList : {R"({"channel": 7})", "[]"}) {
        PublishVersionList(server_, versionList);
        server_.ForgetRequests();
        auto answers = Check();
        ASSERT_EQ(answers.size(), 1u) << versionList;
        EXPECT_EQ(answers[0].error, EUpdateError::HttpUrlError) << versionList;
        EXPECT_FALSE(answers[0].needUpdate);
        // One request and twenty retries. The recorded requests are cleared each round so that the
        // count covers one list alone.
        EXPECT_EQ(server_.RequestsFor("/version/Android/version.txt").size(), 21u) << versionList;
    }
}

// A status 200 proves nothing: a hotel portal or a proxy answers the manifest request with a
// page of its own. What does not name the version the list named on its first line is a failed
// request: retried like one, then answered as an exhausted manifest request. The manifest of
// that version that does not parse is answered JosonError at once: no retry mends a broken
// publication. Either way neither the target manifest nor anything installed changes.
TEST_F(UpdateCheckTest, AManifestThatIsNotTheOneAskedForIsRetriedOneThatDoesNotParseIsAnsweredAtOnce) {
    const std::string installed = ReadBytes(Persistent() + "/versions.csv");
    struct Case {
        const char* name;
        std::string manifest;
        EUpdateError expected;
        size_t requests;
    };
    // The first four don't have 1.0.1 on their first line, so they count as failed requests and
    // use up all 21 attempts. The last two do, and then fail on a record: one has too few fields,
    // the other has "big" for a size. They end after a single request.
    const Case cases[] = {
        {"portal page", "<!DOCTYPE html>\n\n<html><body>Log in</body></html>\n", EUpdateError::HttpUrlError, 21},
        {"one-line page", "<html><head><title>Wi-Fi</title></head></html>", EUpdateError::HttpUrlError, 21},
        {"another version's manifest", ManifestCsv("0.9.0", {{"lobby/main", "older", ""}}), EUpdateError::HttpUrlError,
         21},
        {"empty answer", "", EUpdateError::HttpUrlError, 21},
        {"record too short", "1.0.1\nshort,record\n", EUpdateError::JosonError, 1},
        {"size not a number", "1.0.1\nlobby/main,abc,big\n", EUpdateError::JosonError, 1},
    };
    PublishVersionList(server_, R"([{"channel": 7, "version": "1.0.1"}])");
    // A marker for the target. The comparisons below are by pointer, so even an equal manifest put
    // in its place would be noticed.
    auto before = std::make_shared<VersionInfo>();
    before->version = "previous target";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts as if no version had been chosen yet.
        scene_.manager->latestVersion.clear();
        scene_.manager->remoteVersionInfo = GloablVersionTool::remoteVersionInfo = before;
        server_.WriteFile("version/Android/1.0.1/versions.csv", c.manifest);
        server_.ForgetRequests();
        Engine::Log::Capture log;
        auto answers = Check();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].error, c.expected);
        EXPECT_FALSE(answers[0].needUpdate);
        EXPECT_EQ(server_.RequestsFor("/version/Android/1.0.1/versions.csv").size(), c.requests);
        EXPECT_EQ(scene_.manager->remoteVersionInfo, before);
        EXPECT_EQ(GloablVersionTool::remoteVersionInfo, before);
        // The time is recorded for a manifest that was read; it stays zero through all the failed
        // rounds.
        EXPECT_EQ(scene_.manager->lastGetRemoteVersionTime, 0.f);
        EXPECT_FALSE(log->Contains("no need update"));
        EXPECT_EQ(ReadBytes(Persistent() + "/versions.csv"), installed);
    }
}

TEST_F(UpdateCheckTest, ALobbyRecheckThatGetsAPortalPageKeepsTheGamesTarget) {
    Publish(server_, "1.0.1", {{"lobby/main", "installed", "1.0.0"}, {"game_keno/atlas", "keno", ""}});
    PublishVersionList(server_, R"([{"channel": 7, "version": "1.0.1"}])");
    ASSERT_EQ(Check().at(0).error, EUpdateError::None);
    // Kept to compare by pointer after the failed recheck.
    auto target = scene_.manager->remoteVersionInfo;
    ASSERT_TRUE(target);

    // The page's first line is "<html>" and not 1.0.1, so it is refused before any record is read.
    server_.SetFault("/version/Android/1.0.1/versions.csv", Fault::Body("<html>\n\nWelcome</html>"));
    auto& m = *scene_.manager;
    m.latestVersion.clear();
    m.inLobby = true;
    int lobby = 0;
    // With the manager in the lobby a found update is signalled here. A failed check must leave
    // this alone and go to the caller's callback.
    m.OnInLobbyUpdate = [&] { ++lobby; };
    auto answers = Check();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].error, EUpdateError::HttpUrlError);
    EXPECT_EQ(lobby, 0);
    EXPECT_EQ(m.remoteVersionInfo, target);
    // The game is still checked against the manifest that was read whole.
    uint64_t bytes = 0;
    // The answer arrives during the call, with no frame in between. The 4 is the size of "keno",
    // known from the manifest kept above.
    m.StartCheckOneGameUpdate("game_keno", [&](const std::string&, uint64_t n) { bytes = n; });
    EXPECT_EQ(bytes, 4u);
}

TEST_F(UpdateCheckTest, PackageOnlyWithAnUnreadableShippedManifestAnswersAnError) {
    struct Case {
        const char* name;
        const char* manifest;  // null: the package has none
        EUpdateError expected;
        const char* line;
    };
    const Case cases[] = {
        {"missing", nullptr, EUpdateError::HttpUrlError, "OnReadWebglVersionInfoFail"},
        {"unreadable", "1.0.1\nno-size-field\n", EUpdateError::JosonError, "OnReadWebglVersionInfoSuccess try catch"},
    };
    const std::string installed = ReadBytes(Persistent() + "/versions.csv");
    // With this parameter the check reads the package's manifest in place of the server's, as the
    // empty request record at the end confirms.
    scene_.manager->GameParam = "local";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a file that isn't there is no error, so the round order doesn't matter.
        std::filesystem::remove(Package() + "/versions.csv");
        if (c.manifest) WriteBytes(Package() + "/versions.csv", c.manifest);
        Engine::Log::Capture log;
        auto answers = Check();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].error, c.expected);
        EXPECT_FALSE(answers[0].needUpdate);
        bool logged = false;
        // `rfind` from position 0 matches at the start of the line alone, which leaves room for
        // details after the expected text.
        for (const auto& line : log->Lines()) logged = logged || line.text.rfind(c.line, 0) == 0;
        EXPECT_TRUE(logged);
        EXPECT_EQ(ReadBytes(Persistent() + "/versions.csv"), installed);
    }
    EXPECT_TRUE(server_.Requests().empty());
}

// Scripts can write the domain index and the list: whatever they hold when a request is due, an
// index outside the list is a failed request, never a read outside it.
TEST_F(UpdateCheckTest, ADomainIndexOutsideTheListIsAFailedRequest) {
    Publish(server_, "1.0.1", {{"lobby/main", "new", ""}});
    PublishVersionList(server_, R"([{"channel": 7, "version": "1.0.1"}])");
    // An address where nothing listens, so a request to it fails as a network error.
    const std::string dead = "http://127.0.0.1:" + std::to_string(FaultServer::UnusedPort());
    struct Case {
        int32_t index;
        EUpdateError expected;
        int32_t indexAfter;
    };
    // From any negative index the next try is entry 0, the dead domain, and then entry 1, which
    // answers; hence 1 afterwards. Adding one to -2 would give -1, outside again. Past the end the
    // index stays as it is, which also keeps INT32_MAX from overflowing.
    const Case cases[] = {
        {-1, EUpdateError::None, 1},  // before the list: its first entry is next
        {-2, EUpdateError::None, 1},
        {INT32_MIN, EUpdateError::None, 1},
        {2, EUpdateError::HttpUrlError, 2},  // past the end: no domain is left
        {INT32_MAX, EUpdateError::HttpUrlError, INT32_MAX},
    };
    auto& m = *scene_.manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // A domain found in the round before must not serve this one.
        m.remoteUrl.clear();
        m.latestVersion.clear();
        m.remoteUrls = {dead, server_.BaseUrl()};
        m.checkValidRmoveUrlIndex = c.index;
        Engine::Log::Capture log;
        auto answers = Check();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].error, c.expected);
        EXPECT_EQ(m.checkValidRmoveUrlIndex, c.indexAfter);
        EXPECT_TRUE(log->Contains("update domain index " + std::to_string(c.index) + " is outside the list of 2"));
    }

    // The list shrinks between a failure and its retry: the retry finds its index outside.
    m.remoteUrl.clear();
    m.remoteUrls = {dead, dead, server_.BaseUrl()};
    m.checkValidRmoveUrlIndex = 0;
    m.retryHttpCD = 5;  // stepped seconds: room to change the list while the retry waits
    auto answers = std::make_shared<std::vector<EUpdateError>>();
    m.StartCheckUpdate([answers](bool, const std::string&, uint64_t, EUpdateError e) { answers->push_back(e); });
    // Entry 0 has failed and the index has moved to 1, but the retry is still waiting. Cutting the
    // list to one entry now puts index 1 outside it, and the live server is gone from the list.
    ASSERT_TRUE(RunUntil([&] { return m.checkValidRmoveUrlIndex == 1; }));
    m.remoteUrls = {dead};
    ASSERT_TRUE(RunUntil([&] { return !answers->empty(); }));
    Frames(10);
    // Exactly one answer, even though the list changed halfway.
    EXPECT_EQ(*answers, std::vector<EUpdateError>{EUpdateError::HttpUrlError});

    // The domain probe on an empty list, or from before the list's start.
    m.remoteUrls.clear();
    m.checkValidRmoveUrlIndex = -1;
    Engine::Log::Capture log;
    m.StartTask(m.StartCheckValidDomain());
    Frames(2);
    EXPECT_TRUE(log->Contains("没有可用的域名了"));
    // The probe asks for a domain's root, so the server needs an answer there to count as
    // reachable.
    server_.SetFault("/", Fault::Body("up"));
    m.remoteUrls = {server_.BaseUrl()};
    m.checkValidRmoveUrlIndex = -7;
    server_.ForgetRequests();
    m.StartTask(m.StartCheckValidDomain());
    ASSERT_TRUE(RunUntil([&] { return !server_.RequestsFor("/version/Android/version.txt").empty(); }));
    // From -7 the probe starts at the first entry, keeps that domain and goes on to request the
    // version list from it.
    EXPECT_EQ(m.checkValidRmoveUrlIndex, 0);
    EXPECT_EQ(m.remoteUrl, server_.BaseUrl());
}

TEST_F(UpdateCheckTest, AfterEnterGameOnlyTheNewCallbackHearsAndTheLobbyGetsItsOwnSignal) {
    Publish(server_, "1.0.1", {{"lobby/main", "new", ""}});
    PublishVersionList(server_, R"([{"channel": 7, "version": "1.0.1"}])");
    int oldAnswers = 0;
    scene_.manager->StartCheckUpdate([&](bool, const std::string&, uint64_t, EUpdateError) { ++oldAnswers; });
    // Called before any frame has run, so the check is still under way. It goes on to build its
    // download queue, but the callback it was started with no longer hears of it.
    scene_.manager->EnterGame();
    ASSERT_TRUE(RunUntil([&] { return scene_.manager->needDownLoadQueue != nullptr; }));
    EXPECT_EQ(oldAnswers, 0);
    EXPECT_EQ(Check().size(), 1u);

    int lobby = 0;
    // In the lobby the found update goes to `OnInLobbyUpdate` in place of the callback passed to
    // the check. The extra frames below give a late answer time to show.
    scene_.manager->inLobby = true;
    scene_.manager->OnInLobbyUpdate = [&] { ++lobby; };
    int answered = 0;
    scene_.manager->StartCheckUpdate([&](bool, const std::string&, uint64_t, EUpdateError) { ++answered; });
    ASSERT_TRUE(RunUntil([&] { return lobby > 0; }));
    Frames(10);
    EXPECT_EQ(answered, 0);
    EXPECT_GT(scene_.manager->lastGetRemoteVersionTime, 0.f);
}

}  // namespace
}  // namespace Tovela::Test

namespace Tovela::Test {
namespace {

// The probe moves one past the current index each time: from -1 to 0, which is dead, then to 1,
// which answers and is kept. It then requests the version list, the sign the test waits for.
TEST_F(UpdateCheckTest, TheDomainProbeSkipsDeadDomainsAndAsksTheFirstThatAnswers) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(FaultServer::UnusedPort());
    server_.SetFault("/", Fault::Body("up"));
    PublishVersionList(server_, R"([{"channel": 7, "version": "1.0.0"}])");
    auto& m = *scene_.manager;
    m.remoteUrls = {dead, server_.BaseUrl()};
    m.checkValidRmoveUrlIndex = -1;
    Engine::Log::Capture log;
    m.StartTask(m.StartCheckValidDomain());
    ASSERT_TRUE(RunUntil([&] { return !server_.RequestsFor("/version/Android/version.txt").empty(); }));
    EXPECT_TRUE(log->Contains("检查域名" + dead));
    EXPECT_TRUE(log->Contains("isNetworkError  " + dead));
    EXPECT_TRUE(log->Contains("有效域名 = " + server_.BaseUrl()));
    EXPECT_EQ(m.remoteUrl, server_.BaseUrl());
    EXPECT_EQ(m.checkValidRmoveUrlIndex, 1);

    // With every domain tried, the probe says so and stops.
    m.StartTask(m.StartCheckValidDomain());
    EXPECT_TRUE(log->Contains("没有可用的域名了"));
}

}  // namespace
}  // namespace Tovela::Test
