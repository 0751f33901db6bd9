// The AppsFlyer manager sends nothing before it was launched, then one event per call with its
// single value.
#include "ManagersFixture.h"
#include "launch/UpdateManager.h"
#include "platform/engine/GameObject.h"
#include "services/AppsFlyerMgr.h"

namespace Tovela::Test {
namespace {

// Adds nothing to the base fixture, but gives the suite its own name, which also goes into the
// name of its temporary folder.
class AppsFlyerMgrTest : public ManagersTest {};

// Makes the same call before and after Launch, so the launch is the one difference between silence
// and a journalled event.
TEST_F(AppsFlyerMgrTest, SendsNothingBeforeLaunchThenEachEventWithItsValue) {
    AppsFlyerMgr* m = AppsFlyerMgr::Instance();
    Engine::Log::Capture log;
    m->AddEvent("af_purchase", "af_revenue", "9.99");
    EXPECT_TRUE(JournalEvents().empty());
    EXPECT_TRUE(log->Lines().empty());

    m->Launch("afdevkey");
    m->AddEvent("af_purchase", "af_revenue", "9.99");
    EXPECT_TRUE(log->Contains(" appId = " + Engine::Application::identifier()));
    EXPECT_TRUE(log->Contains("appsFlyer eventName = af_purchase  key = af_revenue  value = 9.99"));

    // Two rows, the start and one event: the call made before the launch was dropped, not kept and
    // sent later.
    auto rows = JournalEvents();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, "start");
    EXPECT_EQ(rows[0].service, "appsflyer");
    EXPECT_EQ(Detail(rows[0].parameters, "app_id"), Engine::Application::identifier());
    EXPECT_EQ(rows[1].event, "af_purchase");
    EXPECT_EQ(rows[1].parameters, (Engine::TextPairs{{"af_revenue", "9.99"}}));

    // With the switch off the line disappears but the event is still journalled: start,
    // af_purchase and af_login make 3.
    LogSwitchOff();
    log->Clear();
    m->AddEvent("af_login", "k", "v");
    EXPECT_FALSE(log->Contains("appsFlyer eventName"));
    EXPECT_EQ(JournalEvents().size(), 3u);
}

// The fixture leaves ServiceLog::reader null, so here the switch is the openLog field of a live
// UpdateManager. Changing it takes effect at the next call, with no new launch.
TEST_F(AppsFlyerMgrTest, TheUpdateManagersLogSwitchGovernsTheLines) {
    auto* manager = Engine::GameObject::Create("UpdateManager")->AddComponent<UpdateManager>();
    manager->openLog = false;
    Engine::Log::Capture log;
    AppsFlyerMgr::Instance()->Launch("afdevkey");
    AppsFlyerMgr::Instance()->AddEvent("af_login", "k", "v");
    EXPECT_FALSE(log->Contains(" appId = " + Engine::Application::identifier()));
    EXPECT_FALSE(log->Contains("appsFlyer eventName = af_login  key = k  value = v"));
    manager->openLog = true;
    AppsFlyerMgr::Instance()->AddEvent("af_login", "k", "v");
    EXPECT_TRUE(log->Contains("appsFlyer eventName = af_login  key = k  value = v"));
    // The start and both af_login events are there, including the one whose line was hidden.
    EXPECT_EQ(JournalEvents().size(), 3u);
}

}  // namespace
}  // namespace Tovela::Test
