#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "platform/engine/Log.h"

namespace Tovela::Test {
namespace {

class UpdateCheckTest : public DownloadTest {
protected:
    struct Answer {
        bool needUpdate = false;
        std::string version;
        uint64_t size = 0;
        EUpdateError error = EUpdateError::None;
    };
    void SetUp() override {
        DownloadTest::SetUp();
        scene_.manager->channel = 7;
        Install(Persistent(), "1.0.0", {{"lobby/main", "installed", ""}});
    }
    std::vector<Answer> Check() {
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
    EXPECT_EQ(second.at(0).size, 4u);  // this check's total alone

    scene_.manager->channel = 42;
    scene_.manager->latestVersion.clear();
    auto other = Check();
    EXPECT_EQ(scene_.manager->latestVersion, "3.0.0");
    EXPECT_EQ(other.at(0).version, "3.0.0");
}

TEST_F(UpdateCheckTest, NothingChangedAnswersTheLocalVersion) {
    Publish(server_, "1.0.1", {{"lobby/main", "installed", "1.0.0"}, {"game_keno/atlas", "per game", ""}});
    PublishVersionList(server_, R"([{"channel": 7, "version": "1.0.1"}])");
    Engine::Log::Capture log;
    auto answers = Check();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].needUpdate);
    EXPECT_EQ(answers[0].version, "1.0.0");
    EXPECT_EQ(answers[0].error, EUpdateError::None);
    EXPECT_TRUE(log->Contains("needDownLoadQueue == null  不需要下载"));
    EXPECT_TRUE(log->Contains("channel = 7   latestVersion = 1.0.1"));
}

TEST_F(UpdateCheckTest, BadServerTextIsAnsweredWithTheCodeItDeserves) {
    struct Case {
        const char* versionList;
        const char* manifest;
        EUpdateError expected;
    };
    const Case cases[] = {
        {R"({"channel": 7})", nullptr, EUpdateError::HttpUrlError},  // not a list: retried, then given up
        {"[]", nullptr, EUpdateError::HttpUrlError},                   // lists nothing
        {R"([{"channel": 7, "version": "1.0.1"}])", "1.0.1\nshort,record\n", EUpdateError::JosonError},
        {R"([{"channel": 7, "version": "1.0.1"}])", "", EUpdateError::JosonError},
    };
    for (const auto& c : cases) {
        scene_.manager->latestVersion.clear();
        PublishVersionList(server_, c.versionList);
        if (c.manifest) server_.WriteFile("version/Android/1.0.1/versions.csv", c.manifest);
        auto answers = Check();
        ASSERT_EQ(answers.size(), 1u) << c.versionList;
        EXPECT_EQ(answers[0].error, c.expected) << c.versionList;
        EXPECT_FALSE(answers[0].needUpdate);
    }
}

TEST_F(UpdateCheckTest, AfterEnterGameOnlyTheNewCallbackHearsAndTheLobbyGetsItsOwnSignal) {
    Publish(server_, "1.0.1", {{"lobby/main", "new", ""}});
    PublishVersionList(server_, R"([{"channel": 7, "version": "1.0.1"}])");
    int oldAnswers = 0;
    scene_.manager->StartCheckUpdate([&](bool, const std::string&, uint64_t, EUpdateError) { ++oldAnswers; });
    scene_.manager->EnterGame();
    ASSERT_TRUE(RunUntil([&] { return scene_.manager->needDownLoadQueue != nullptr; }));
    EXPECT_EQ(oldAnswers, 0);
    EXPECT_EQ(Check().size(), 1u);

    int lobby = 0;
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
