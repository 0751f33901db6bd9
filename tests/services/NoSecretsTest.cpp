// Keys and tokens never leave for a log, the journal or the collector: the Adjust app token, the
// AppsFlyer developer key and the messaging registration token are searched for in every log
// line the services wrote, in the journal's files and in what the collector received, after a
// session that used every service. A failure names what leaked without printing it.
#include <fstream>
#include <sstream>

#include "ManagersFixture.h"
#include "platform/services/LocalMessaging.h"
#include "platform/services/PushSocket.h"
#include "script/LuaManager.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"
#include "services/FireBaseMgr.h"
#include "support/FaultServer.h"

namespace Tovela::Test {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class NoSecretsTest : public ManagersTest {
protected:
    void TearDown() override {
        if (LuaManager::HasInstance()) LuaManager::Instance()->Reset();
        LuaManager::looseScriptsFolder.clear();
        ManagersTest::TearDown();
    }
    // The name of the first secret `text` holds, or "".
    std::string Leak(const std::string& text) const {
        for (const auto& [name, secret] : secrets)
            if (!secret.empty() && text.find(secret) != std::string::npos) return name;
        return "";
    }
    std::vector<std::pair<std::string, std::string>> secrets;
};

TEST_F(NoSecretsTest, NoKeyOrTokenReachesALogTheJournalOrTheCollector) {
    FaultServer server;
    ASSERT_TRUE(server.IsRunning());
    // The first batch waits at the collector until the journal has been read: the events are
    // still queued then however fast the machine delivers. It then fails once (a warning).
    server.SetFault("/collect", Fault::Status(503).Times(1).Held());
    auto& settings = Engine::ServiceSettings::Get();
    settings.attributionBackend = Engine::AttributionBackendKind::Collector;
    settings.collectorUrl = server.Url("/collect");
    settings.collectorRetrySeconds = 0.05;
    LuaManager::looseScriptsFolder = root_.string();

    const std::string appToken = "zq8token4321", devKey = "AFdevKEYsecret";
    WritePackageFile("adjust/" + appToken + ".txt", "buy:t1\r\ndeposit:t2\r\n");
    ASSERT_TRUE(Engine::MessagingServices::Local()->Listen().ok());

    Engine::Log::Capture log;
    ADJustMgr* adjust = ADJustMgr::Instance();
    adjust->Launch(appToken, true);
    AppsFlyerMgr::Instance()->Launch(devKey);
    FireBaseMgr* firebase = FireBaseMgr::Instance();
    ASSERT_TRUE(RunUntil([&] { return adjust->configLoaded && !firebase->GetToken().empty(); }, 2000, 10));
    adjust->AddEvent("buy");
    adjust->AddDeposit("deposit", 2.5, "EUR");
    adjust->AddEventWithParameter("buy", "k", "v");
    adjust->AddEvent("unknown");
    AppsFlyerMgr::Instance()->AddEvent("af_login", "method", "guest");
    firebase->StartTask(firebase->RequestPermissionAsync());
    LuaManager::Instance()->InitLuaEnv();
    LuaManager::Instance()->SafeDoString("GameMain = { OnReceivedMessage = function(t) Engine.Debug.Log('got ' .. t) end }");
    auto sent = Engine::SendPushMessage((root_ / "persistent").string(),
                                        R"({"from": "s", "data": {"k": "v"}, "notification": "hello"})");
    ASSERT_TRUE(sent.ok() && sent.value() == "ok");
    ASSERT_TRUE(RunUntil([&] { return log->Contains("got hello") && log->Contains("GetTokenAsync"); }, 2000, 10));

    secrets = {{"the Adjust app token", appToken},
               {"the AppsFlyer developer key", devKey},
               {"the registration token", firebase->GetToken()}};
    ASSERT_EQ(secrets[2].second.size(), 64u);

    // The journal while the events wait for the collector, rows and files alike.
    auto rows = JournalEvents();
    EXPECT_GE(rows.size(), 6u);
    for (const auto& e : rows) {
        std::string text = e.service + e.kind + e.event + e.currency + Engine::ServiceJournal::PairsToJson(e.parameters);
        EXPECT_EQ(Leak(text), "") << "journal row " << e.id;
    }
    for (const char* file : {"services.db", "services.db-wal"})
        EXPECT_EQ(Leak(ReadAll(root_ / "persistent" / file)), "") << file;

    server.Release("/collect");
    ASSERT_TRUE(RunUntil([&] { return JournalEvents().empty(); }, 2000, 10));
    for (const auto& r : server.Requests()) {
        std::string text = r.path + r.query + r.body;
        for (const auto& [name, value] : r.headers) text += name + value;
        EXPECT_EQ(Leak(text), "") << "a request to the collector";
    }

    ASSERT_FALSE(log->Lines().empty());
    size_t i = 0;
    for (const auto& line : log->Lines()) EXPECT_EQ(Leak(line.text), "") << "log line " << i++;
    // The session did write the lines the checks above searched.
    EXPECT_TRUE(log->Contains("上报事件 eventName = deposit eventToken = t2 amount = 2.5currency = EUR"));
    bool collectorWarned = false;
    for (const auto& w : log->Texts(Engine::LogLevel::Warning))
        collectorWarned = collectorWarned || w.rfind("attribution collector: ", 0) == 0;
    EXPECT_TRUE(collectorWarned);
}

}  // namespace
}  // namespace Tovela::Test
