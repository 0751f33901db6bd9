/*
 * Runs the boot-time configuration read of a scene against config.bytes files that each test
 * writes, then checks the manager's fields and the state of the Adjust and AppsFlyer singletons.
 * The files must be in place before LoadConfig starts the read, and where log lines are checked
 * the capture is opened before it too. Tests that loop over cases reset the engine runtime at the
 * top of each pass, because they expect results that owe nothing to the pass before.
 */
#include <gtest/gtest.h>

#include "LaunchFixture.h"
#include "platform/engine/Log.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"

namespace Tovela::Test {
namespace {

class UpdateManagerConfigTest : public LaunchTest {
protected:
    // Runs the configuration read to its end; answers how often the callback ran.
    int LoadConfig(FirstScene& scene) {
        int calls = 0;
        scene.manager->StartTask(scene.manager->LoadConfig([&calls] { ++calls; }));
        // The wait ends at the first callback or at the limit. EXPECT rather than ASSERT lets the
        // helper go on to return its count, so after a timeout a caller comparing it with 1 fails
        // as well.
        EXPECT_TRUE(RunUntil([&] { return calls > 0; }, 10));
        // Stopping at the first callback would hide a second one. The extra frames give a repeat
        // time to be counted, so a result of 1 means exactly once, not at least once.
        Frames(2);
        return calls;
    }
};

TEST_F(UpdateManagerConfigTest, AppliesThePackagedConfiguration) {
    WriteBytes(Package() + "/config.bytes",
               R"({"channel": 7, "version": "1.0.3", "gameParam": "all", "connectServer": "10.0.0.1:9000",
                   "updateUrl": "http://127.0.0.1:1", "updateUrls": [], "openLog": true,
                   "adJustToken": "abcdefghijkl", "isAdJustSandBox": false, "appsFlyerKey": "afkey-secret",
                   "appVersionUrl": "http://store"})");
    auto scene = FirstScene::Build(false);
    Engine::Log::Capture log;
    EXPECT_EQ(LoadConfig(scene), 1);
    UpdateManager& m = *scene.manager;
    EXPECT_EQ(m.GetChannel(), 7);
    EXPECT_EQ(m.resVersion, "1.0.3");
    EXPECT_EQ(m.GetGameParam(), "all");
    EXPECT_EQ(m.GerConnectServer(), "10.0.0.1:9000");
    EXPECT_EQ(m.remoteUrl, "http://127.0.0.1:1");  // an empty list leaves the single server in charge
    EXPECT_EQ(m.appVersionUrl, "http://store");
    EXPECT_TRUE(m.LogIsOpen());
    EXPECT_TRUE(log->Contains("streamingAssetsPath 读取config"));
    // This line depends on openLog being true; the test with openLog false expects no "remoteUrl =
    // " line.
    EXPECT_TRUE(log->Contains("remoteUrl = http://127.0.0.1:1"));
    EXPECT_TRUE(scene.reporter->activeSelf());

    EXPECT_EQ(ADJustMgr::Instance()->launchCount, 1);
    EXPECT_EQ(ADJustMgr::Instance()->token, "abcdefghijkl");
    EXPECT_FALSE(ADJustMgr::Instance()->launchedInSandbox);
    EXPECT_EQ(AppsFlyerMgr::Instance()->token, "afkey-secret");
    // Keys are credentials: no line carries them.
    for (const auto& line : log->Lines()) {
        EXPECT_EQ(line.text.find("abcdefghijkl"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("afkey-secret"), std::string::npos) << line.text;
    }
}

TEST_F(UpdateManagerConfigTest, ADomainListTakesPrecedenceOverTheSingleServer) {
    struct Case {
        const char* json;
        std::string remoteUrl;
        std::vector<std::string> remoteUrls;
    };
    const Case cases[] = {
        {R"({"updateUrl": "http://one", "updateUrls": ["http://a", "http://b"]})", "", {"http://a", "http://b"}},
        {R"({"updateUrl": "http://one", "updateUrls": []})", "http://one", {}},
        {R"({"updateUrl": "http://one"})", "", LaunchSettings::Get().defaultUpdateUrls},
    };
    for (const auto& c : cases) {
        Engine::Runtime::Get().Reset();
        WriteBytes(Package() + "/config.bytes", c.json);
        auto scene = FirstScene::Build(false);
        LoadConfig(scene);
        EXPECT_EQ(scene.manager->remoteUrl, c.remoteUrl) << c.json;
        EXPECT_EQ(scene.manager->remoteUrls, c.remoteUrls) << c.json;
    }
}

TEST_F(UpdateManagerConfigTest, TheWritableCopyWinsAndTheSwitchIsReadAfterTheSourceLine) {
    // The two files disagree on every key they share, so each value checked below shows which file
    // it came from.
    WriteBytes(Package() + "/config.bytes", R"({"channel": 1, "version": "9.9.9", "openLog": true})");
    WriteBytes(Persistent() + "/config.bytes", R"({"channel": 0, "version": "1.0.0", "openLog": false, "adJustToken": ""})");
    auto scene = FirstScene::Build(false);
    Engine::Log::Capture log;
    LoadConfig(scene);
    EXPECT_EQ(scene.manager->resVersion, "1.0.0");
    // The channel of 0 in the writable copy must come back as the default channel, not as the
    // packaged 1.
    EXPECT_EQ(scene.manager->GetChannel(), UpdateManager::kDefaultChannel);
    // This line is expected although the file turns logging off: the source is logged before
    // openLog has been read. The remoteUrl line comes after the switch and must be missing.
    EXPECT_TRUE(log->Contains("从persistentDataPath 读取 file://" + Persistent() + "/config.bytes"));
    EXPECT_FALSE(log->Contains("remoteUrl = "));
    EXPECT_FALSE(scene.reporter->activeSelf());
    // An empty token means no Adjust at all, although a built-in one existed before the read.
    EXPECT_EQ(ADJustMgr::Instance()->launchCount, 0);
}

TEST_F(UpdateManagerConfigTest, ABadConfigurationIsLoggedAndTheBootGoesOnWithDefaults) {
    // nullptr stands for no file at all, as opposed to an empty one. The fourth text is valid JSON
    // whose channel is a string; its gameParam "x" must not be applied, so "all" is expected for
    // it too. The last is valid JSON with an array at the root instead of an object.
    const char* bad[] = {nullptr, "", "not json at all", R"({"channel": "7", "gameParam": "x"})", "[1, 2]"};
    for (const char* text : bad) {
        Engine::Runtime::Get().Reset();
        // Clears any file left in the package folder, so the nullptr case really finds none.
        // Removing a file that does not exist is not an error here.
        std::filesystem::remove(Package() + "/config.bytes");
        if (text) WriteBytes(Package() + "/config.bytes", text);
        auto scene = FirstScene::Build(false);
        Engine::Log::Capture log;
        // The callback must still run once after a failed read, since that is what lets the caller
        // continue.
        EXPECT_EQ(LoadConfig(scene), 1) << (text ? text : "(missing)");
        EXPECT_EQ(log->Texts(Engine::LogLevel::Error).size(), 1u) << (text ? text : "(missing)");
        EXPECT_EQ(scene.manager->GetChannel(), UpdateManager::kDefaultChannel);
        EXPECT_EQ(scene.manager->resVersion, "");
        EXPECT_EQ(scene.manager->GameParam, "all");
        EXPECT_EQ(scene.manager->remoteUrl, "");
        // The built-in token starts Adjust in its sandbox, and is not written anywhere.
        EXPECT_EQ(ADJustMgr::Instance()->launchCount, 1);
        EXPECT_TRUE(ADJustMgr::Instance()->launchedInSandbox);
        EXPECT_EQ(ADJustMgr::Instance()->token, LaunchSettings::Get().defaultAdjustToken);
        for (const auto& line : log->Lines())
            EXPECT_EQ(line.text.find(LaunchSettings::Get().defaultAdjustToken), std::string::npos) << line.text;
        EXPECT_EQ(AppsFlyerMgr::Instance()->launchCount, 0);
    }
}

// A value of the wrong type stops the read where it stands: what was assigned before it stays,
// the rest keeps its default.
TEST_F(UpdateManagerConfigTest, AFaultKeepsWhatWasAssignedBeforeIt) {
    struct Case {
        const char* json;
        int32_t channel;
        const char* resVersion;
        const char* gameParam;
        bool openLog;
        const char* token;  // the token Adjust was started with ("" when it was not)
        const char* remoteUrl;
    };
    // The cases hold a bare pointer into this string, so it must outlive them and stay unmodified.
    const std::string builtIn = LaunchSettings::Get().defaultAdjustToken;
    // Each case faults at a later key. In the first, gameParam 5 stops the read after channel and
    // version, so updateUrl is never applied and the built-in token stays. In the second, 0 is not
    // a boolean, but the token was already taken. In the third, the fault at appVersionUrl comes
    // after remoteUrl was set. An absent gameParam that was passed gives "", while one never
    // reached keeps "all".
    const Case cases[] = {
        {R"({"channel": 7, "version": "1.0.3", "gameParam": 5, "updateUrl": "http://a"})", 7, "1.0.3", "all", true,
         builtIn.c_str(), ""},
        {R"({"channel": 7, "gameParam": "all", "openLog": false, "adJustToken": "abcdefghijkl", "isAdJustSandBox": 0})",
         7, "", "all", false, "abcdefghijkl", ""},
        // Absent keys before the fault were assigned their defaults: no token, so no Adjust.
        {R"({"channel": 3, "updateUrl": "http://a", "updateUrls": [], "appVersionUrl": 1})", 3, "", "", false, "",
         "http://a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Engine::Runtime::Get().Reset();
        WriteBytes(Package() + "/config.bytes", c.json);
        auto scene = FirstScene::Build(false);
        Engine::Log::Capture log;
        EXPECT_EQ(LoadConfig(scene), 1);
        EXPECT_EQ(log->Texts(Engine::LogLevel::Error).size(), 1u);
        UpdateManager& m = *scene.manager;
        EXPECT_EQ(m.channel, c.channel);
        EXPECT_EQ(m.resVersion, c.resVersion);
        // The shipped version must agree with resVersion even when the read broke off, including
        // the empty string when no version was given.
        EXPECT_EQ(m.ShippedVersion(), c.resVersion);
        EXPECT_EQ(m.GameParam, c.gameParam);
        EXPECT_EQ(m.openLog, c.openLog);
        EXPECT_EQ(m.remoteUrl, c.remoteUrl);
        // Tests the first character: an empty expected token means no launch, any other exactly
        // one.
        EXPECT_EQ(ADJustMgr::Instance()->launchCount, *c.token ? 1 : 0);
        if (*c.token) {
            EXPECT_EQ(ADJustMgr::Instance()->token, c.token);
            EXPECT_TRUE(ADJustMgr::Instance()->launchedInSandbox);  // the sandbox flag never got read
        }
    }
}

}  // namespace
}  // namespace Tovela::Test
