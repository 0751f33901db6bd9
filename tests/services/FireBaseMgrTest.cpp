// The messaging manager over the local backend: it registers once the dependencies are there,
// takes the token on the backend's thread and hands it to `onGetToken` on the main thread, logs
// messages, and passes notification texts to GameMain.OnReceivedMessage unchanged.
#include <fstream>
#include <sstream>
#include <thread>

#include "ManagersFixture.h"
#include "platform/lua/LuaStack.h"
#include "platform/services/LocalMessaging.h"
#include "platform/services/PushSocket.h"
#include "script/LuaManager.h"
#include "services/FireBaseMgr.h"

namespace Tovela::Test {
namespace {

// Fixture that adds a script environment and access to the stored token. Tests that need scripts
// call StartScripts themselves, so they can also look at the time before scripts run.
class FireBaseMgrTest : public ManagersTest {
protected:
    void SetUp() override {
        ManagersTest::SetUp();
        // Scripts come from nowhere: the environment is made by hand below.
        LuaManager::looseScriptsFolder = root_.string();
    }
    // The script environment is reset before the engine below it is torn down. HasInstance keeps a
    // test without scripts from creating a manager just to reset it, and the static folder is
    // cleared so the next test does not inherit it.
    void TearDown() override {
        if (LuaManager::HasInstance()) LuaManager::Instance()->Reset();
        LuaManager::looseScriptsFolder.clear();
        ManagersTest::TearDown();
    }
    std::string Data() const { return (root_ / "persistent").string(); }
    // Reads the token from the file the backend keeps. The result is empty if the file is missing,
    // which is why the caller also checks for an empty token.
    std::string StoredToken() const {
        std::ifstream in(root_ / "persistent" / "messaging_token");
        std::string t;
        in >> t;
        return t;
    }
    // A script environment whose GameMain keeps what OnReceivedMessage got in `received`.
    void StartScripts() {
        // The environment has to exist before the chunk below can define its globals in it.
        LuaManager::Instance()->InitLuaEnv();
        LuaManager::Instance()->SafeDoString(
            "received = {} GameMain = { OnReceivedMessage = function(t) received[#received + 1] = t end }");
    }
    // Copies the script's `received` list into C++, in order of arrival. Lua lists start at 1,
    // hence the loop's bounds. StartScripts must have run.
    std::vector<std::string> Received() {
        auto* env = LuaManager::Instance()->GetLuaEnv();
        Engine::LuaTable list(env->GetGlobal("received"));
        std::vector<std::string> out;
        for (int i = 1; i <= list.Length(); ++i) out.push_back(list.Get<std::string>(i));
        return out;
    }
    // Waits until the dependency check has ended, whether it succeeded or failed. Tests that need
    // messaging must check messagingRegistered() as well.
    FireBaseMgr* Registered() {
        FireBaseMgr* m = FireBaseMgr::Instance();
        EXPECT_TRUE(RunUntil([m] { return m->dependencyCheckDone(); }, 2000, 10));
        return m;
    }
};

TEST_F(FireBaseMgrTest, RegistersAndHandsTheTokenToOnGetTokenOnTheMainThread) {
    Engine::Log::Capture log;
    FireBaseMgr* m = FireBaseMgr::Instance();
    std::vector<std::string> tokens;
    std::vector<std::thread::id> threads;
    // Set before any frame is stepped, so the first token cannot arrive without a listener.
    m->onGetToken = [&](const std::string& t) {
        tokens.push_back(t);
        threads.push_back(std::this_thread::get_id());
    };
    ASSERT_TRUE(RunUntil([&] { return !tokens.empty(); }, 2000, 10));
    EXPECT_TRUE(m->messagingRegistered());
    EXPECT_TRUE(log->Contains("fireBase dependencyStatus == Firebase.DependencyStatus.Available"));
    // Compared without printing them.
    EXPECT_TRUE(tokens[0] == StoredToken() && !tokens[0].empty());
    EXPECT_TRUE(m->GetToken() == tokens[0]);
    // The test's thread is the one that steps the frames, so equal ids mean the callback ran
    // inside a frame and not on the backend's thread.
    EXPECT_EQ(threads[0], std::this_thread::get_id());

    m->StartTask(m->RequestPermissionAsync());
    ASSERT_TRUE(RunUntil([&] { return log->Contains("GetTokenAsync"); }, 2000, 10));
    // Gives a second callback a few frames to turn up before the count is checked.
    Frames(3);
    EXPECT_EQ(tokens.size(), 1u);  // asking again gives no new token
}

// The text holds quotes, both kinds of line break and "]]", which would end a Lua long string. It
// arrives intact only if it is passed as a value and not pasted into script source.
TEST_F(FireBaseMgrTest, MessagesAreLoggedAndNotificationsReachTheScriptsUnchanged) {
    ASSERT_TRUE(Engine::MessagingServices::Local()->Listen().ok());
    FireBaseMgr* m = Registered();
    ASSERT_TRUE(m->messagingRegistered());
    Engine::Log::Capture log;

    // Before the scripts run, the notification is kept.
    const std::string text = "Jackpot \"x100\"\nSpin now!\r\n'quoted' ]]";
    auto sent = Engine::SendPushMessage(Data(), R"({"from": "server-7", "data": {"b": "2", "a": "1"},
        "notification": "Jackpot \"x100\"\nSpin now!\r\n'quoted' ]]"})");
    ASSERT_TRUE(sent.ok() && sent.value() == "ok") << (sent.ok() ? sent.value() : sent.error());
    // The sender's "ok" does not mean the manager has the message yet; that takes frames, so the
    // queue is polled.
    ASSERT_TRUE(RunUntil([m] { return m->pendingNotifications() == 1; }, 2000, 10));
    EXPECT_EQ(log->Texts(Engine::LogLevel::Warning)[0], "fireBase OnMessageReceived from: server-7");
    EXPECT_TRUE(log->Contains("fireBase OnMessageReceived key: b   value:2"));
    EXPECT_TRUE(log->Contains("fireBase OnMessageReceived key: a   value:1"));

    StartScripts();
    // One frame after the scripts start is enough to deliver the kept notification and empty the
    // queue.
    Frames(1);
    EXPECT_EQ(Received(), (std::vector<std::string>{text}));
    EXPECT_EQ(m->pendingNotifications(), 0u);

    // A malformed message changes nothing.
    auto refused = Engine::SendPushMessage(Data(), R"({"from": "x", "notification": 3})");
    // A refusal is still a successful exchange: ok() is true and the answer's text starts with
    // "refused: ".
    ASSERT_TRUE(refused.ok());
    EXPECT_EQ(refused.value().rfind("refused: ", 0), 0u);
    Frames(3);
    EXPECT_EQ(Received().size(), 1u);
}

// Drives the manager from Lua through its fields, methods and callback. A failed assert in the
// chunk comes back in r.message.
TEST_F(FireBaseMgrTest, ScriptsReachTheGlueMembers) {
    FireBaseMgr* m = Registered();
    StartScripts();
    auto* env = LuaManager::Instance()->GetLuaEnv();
    auto r = env->DoString(R"(
        local f = Tovela.FireBaseMgr.Instance
        local got
        f.onGetToken = function(t) got = t end
        local args = Engine.TokenReceivedEventArgs()
        args.Token = 'set-by-script'
        f:OnTokenReceived(nil, args)
        assert(got == 'set-by-script', 'onGetToken')
        assert(f:GetToken() == 'set-by-script' and f.token == 'set-by-script', 'token')
        f.token = 'written'
        f:OnReceivedMessage('line one\n"two"')
        return f:GetToken()
    )", "glue", true);
    ASSERT_TRUE(r.ok) << r.message;
    // The script's last write replaces 'set-by-script', and C++ sees it because both sides use the
    // same instance.
    EXPECT_EQ(m->GetToken(), "written");
    EXPECT_EQ(Received(), (std::vector<std::string>{"line one\n\"two\""}));
}

// The data folder is placed below a regular file, so it cannot be created and the dependency check
// has to fail.
TEST_F(FireBaseMgrTest, AFailedDependencyCheckLeavesMessagingUnregistered) {
    std::ofstream(root_ / "plain-file") << "x";
    Engine::Application::SetPersistentDataPath((root_ / "plain-file" / "data").string());
    Engine::Log::Capture log;
    FireBaseMgr* m = Registered();
    EXPECT_FALSE(m->messagingRegistered());
    EXPECT_TRUE(log->Contains("Could not resolve all Firebase dependencies: UnavailableOther"));
    EXPECT_TRUE(m->GetToken().empty());
}

}  // namespace
}  // namespace Tovela::Test
