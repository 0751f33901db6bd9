// The Adjust manager: its event map file, the start it hands the service, and which events are
// tracked and logged.
#include "ManagersFixture.h"
#include "services/ADJustMgr.h"

namespace Tovela::Test {
namespace {

using Map = std::map<std::string, std::string>;

// Fixture for the Adjust manager's tests. Its helper puts the map file in the package folder
// first, launches the manager and then steps frames until the load reports it is done.
class ADJustMgrTest : public ManagersTest {
protected:
    // Launches with an event map file of `text` for the app token "apptoken1234".
    ADJustMgr* LaunchWithMap(const std::string& text, bool sandbox = true) {
        // Written before Launch, which reads the map from the package folder under "adjust/" plus
        // the app token.
        WritePackageFile("adjust/apptoken1234.txt", text);
        ADJustMgr* m = ADJustMgr::Instance();
        m->Launch("apptoken1234", sandbox);
        // Loading takes frames, so the flag is polled for up to 100 of them. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(RunUntil([m] { return m->configLoaded; }, 100));
        return m;
    }
};

// Feeds the parser directly, without a launch. Parsing stops at the first bad entry but keeps what
// came before it: "a:1", "no colon here", "b:2" gives just a = 1.
TEST_F(ADJustMgrTest, ParsesTheEventMapUpToTheFirstBadOrRepeatedEntry) {
    const std::pair<std::string, Map> cases[] = {
        // Two lines, each ending in CR LF: the empty piece after the last ends the parsing only.
        {"purchase:abc123\r\nlevel_up:def456\r\n", {{"purchase", "abc123"}, {"level_up", "def456"}}},
        {"a:1\r\nb:2", {{"a", "1"}, {"b", "2"}}},
        {"a:1\r\n\r\nb:2\r\n", {{"a", "1"}}},
        {"a:1\r\nno colon here\r\nb:2\r\n", {{"a", "1"}}},
        {"a:1\r\na:2\r\nb:3\r\n", {{"a", "1"}}},
        {"a:1:extra\r\n", {{"a", "1"}}},
        // Lines end in CR LF; a bare LF is part of the entry.
        {"a:1\nb:2", {{"a", "1\nb"}}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        Map map;
        Engine::Log::Capture log;
        // The return value is the number of entries stored, so text that stops at a repeated key
        // after one entry returns 1.
        EXPECT_EQ(ADJustMgr::ParseEventMap(text, map), static_cast<int>(expected.size()));
        EXPECT_EQ(map, expected);
        for (const auto& [name, token] : expected)
            EXPECT_TRUE(log->Contains("adjust -------------- key = " + name + "  value = " + token));
    }
}

// Launches twice, since the second argument picks the environment: false must be journalled as
// "production" and true as "sandbox".
TEST_F(ADJustMgrTest, LaunchStartsTheServiceAndLoadsTheMapOfItsToken) {
    Engine::Log::Capture log;
    ADJustMgr* m = LaunchWithMap("purchase:abc123\r\nlevel_up:def456\r\n", false);
    EXPECT_EQ(m->eventNameToToken, (Map{{"purchase", "abc123"}, {"level_up", "def456"}}));
    EXPECT_TRUE(log->Contains("adjust -------------- key = level_up  value = def456"));
    EXPECT_TRUE(log->Contains("[Adjust] started, environment production, log_level info, url_strategy india; events are "
                              "kept in the journal"));

    // One row in total: loading the map adds nothing to the journal beside the start.
    auto rows = JournalEvents();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, "start");
    EXPECT_EQ(Detail(rows[0].parameters, "environment"), "production");
    EXPECT_EQ(Detail(rows[0].parameters, "url_strategy"), "india");
    EXPECT_EQ(Detail(rows[0].parameters, "log_level"), "info");

    // The second launch needs a new manager and a new persistent folder, so that row 0 below
    // belongs to it and not to the production start.
    ADJustMgr::Instance()->DestroySelf();
    Frames(1);
    ResetServices();
    Engine::Application::SetPersistentDataPath((root_ / "second").string());
    LaunchWithMap("a:1\r\n", true);
    EXPECT_EQ(Detail(JournalEvents().at(0).parameters, "environment"), "sandbox");
}

// Covers the three ways to report an event, then an unmapped name, then the same calls with the
// log switch off.
TEST_F(ADJustMgrTest, TracksMappedEventsAndLogsThemWhenTheSwitchIsOn) {
    ADJustMgr* m = LaunchWithMap("buy:t1\r\ndeposit:t2\r\nbonus:t3\r\n");
    // Capturing begins after the launch, because the lists below are compared whole and the
    // launch's own lines would break them.
    Engine::Log::Capture log;
    m->AddEvent("buy");
    m->AddDeposit("deposit", 1.99, "USD");
    m->AddEventWithParameter("bonus", "tier", "gold");
    m->AddEvent("nothing-like-it");
    EXPECT_EQ(log->Texts(Engine::LogLevel::Info),
              (std::vector<std::string>{"[Adjust] event t1 recorded", "上报事件 eventName = buy eventToken = t1",
                                        "[Adjust] event t2 (revenue 1.99 USD) recorded",
                                        "上报事件 eventName = deposit eventToken = t2 amount = 1.99currency = USD",
                                        "[Adjust] event t3 recorded"}));
    // An unmapped name gives one error line and no journal row: four calls above, three tracked
    // events below.
    EXPECT_EQ(log->Texts(Engine::LogLevel::Error),
              (std::vector<std::string>{"Error 未找到 上报事件 eventName = nothing-like-it"}));

    auto events = Tracked();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].event, "t1");
    // A plain event carries no revenue at all, which is different from a revenue of 0.
    EXPECT_FALSE(events[0].revenue.has_value());
    EXPECT_EQ(events[1].event, "t2");
    EXPECT_DOUBLE_EQ(events[1].revenue.value_or(0), 1.99);
    EXPECT_EQ(events[1].currency, "USD");
    EXPECT_EQ(events[2].parameters, (Engine::TextPairs{{"tier", "gold"}}));

    // The switch silences the manager's own lines, errors included, but not the service's
    // "recorded" line. Tracking goes on, so the count rises from 3 to 4.
    LogSwitchOff();
    log->Clear();
    m->AddEvent("buy");
    m->AddEvent("nothing-like-it");
    EXPECT_EQ(log->Texts(Engine::LogLevel::Info), (std::vector<std::string>{"[Adjust] event t1 recorded"}));
    EXPECT_TRUE(log->Texts(Engine::LogLevel::Error).empty());
    EXPECT_EQ(Tracked().size(), 4u);
}

TEST_F(ADJustMgrTest, WithoutAMapEveryEventIsIgnored) {
    // Before Launch (no token yet) an event is dropped without a word.
    Engine::Log::Capture log;
    ADJustMgr::Instance()->AddEvent("buy");
    EXPECT_TRUE(log->Lines().empty());

    ADJustMgr* m = ADJustMgr::Instance();
    m->Launch("apptoken1234", true);
    // The flag turns true even when there is no map file, so waiting on it ends either way.
    ASSERT_TRUE(RunUntil([m] { return m->configLoaded; }, 100));
    EXPECT_TRUE(log->Contains("adjust config == null"));
    m->AddEvent("buy");
    EXPECT_TRUE(log->Contains("Error 未找到 上报事件 eventName = buy"));
    EXPECT_TRUE(Tracked().empty());
}

// "adjust/../evil.txt" would resolve to the file written here. As that file exists and holds a
// valid entry, an empty map shows that it was not read, not that it was missing.
TEST_F(ADJustMgrTest, AnAppTokenThatIsNoPlainNameReadsNoFile) {
    // The token would lead the read out of the "adjust" folder.
    WritePackageFile("evil.txt", "buy:stolen\r\n");
    ADJustMgr* m = ADJustMgr::Instance();
    Engine::Log::Capture log;
    m->Launch("../evil", true);
    ASSERT_TRUE(RunUntil([m] { return m->configLoaded; }, 100));
    EXPECT_TRUE(m->eventNameToToken.empty());
    EXPECT_TRUE(log->Contains("adjust config == null"));
}

}  // namespace
}  // namespace Tovela::Test
