// The player's outside-services options end to end: a browser page address handed over at
// start, push messages delivered by the real `tovela-push` to a running player (malformed ones
// refused on the sender's side), and the services' journal printed by --events.
#include "DemoFixture.h"

namespace Tovela::Test {

namespace {

// Starts one player in the background and talks to it with the push sender, both meeting at a
// socket in the player's data directory. The script logs the page address values and calls the
// services at start, then quits on the first message it receives, so a clean exit proves delivery.
// The order matters: the socket must exist before anything is sent, the malformed message goes
// before the good one that ends the run, and the journal is read back from the same directory once
// the player is gone.
constexpr const char* kPush = TOVELA_PUSH;

// Nothing but OnReceivedMessage calls Quit, so the player stays up until a message reaches the
// script.
const char* kScript = R"(
GameMain = {}
function GameMain.OnReceivedMessage(text)
    Engine.Debug.Log('got: ' .. text)
    Engine.Application.Quit(0)
end
local Main = {}
function Main.Start()
    Engine.Debug.Log('lang ' .. tostring(Tovela.WebGLManager.Instance:GetKey('lang')) .. ' languageid ' ..
                     Engine.PlayerPrefs.GetInt('languageid', 0))
    Tovela.AppsFlyerMgr.Instance:Launch('dev-key')
    Tovela.AppsFlyerMgr.Instance:AddEvent('af_login', 'method', 'guest')
    Tovela.Share.Instance:ShareText('come and play')
end
return Main
)";

}  // namespace

TEST_F(DemoTest, PlayerTakesPushMessagesAndThePageAddressAndPrintsTheJournal) {
    WriteFile(root_ / "scripts/Main.lua", kScript);
    const fs::path data = Data();
    // The 30 seconds bound a run in which no message arrives; normally the script ends it sooner.
    // The lang=pt in the address is what the script later logs as language id 2.
    Child player({kPlayer, "--scripts", (root_ / "scripts").string(), "--main", "Main", "--data-dir", data.string(),
                  "--push-listen", "--page-url", "https://game.test/play?lang=pt&room=7", "--seconds", "30"},
                 root_ / "player.out", root_ / "player.err");
    ASSERT_TRUE(player.Started());
    // Polls for up to 1000 times 10 ms, about 10 seconds, since a message sent before the socket
    // is there would find no listener.
    for (int i = 0; i < 1000 && !fs::exists(data / "push.sock"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(data / "push.sock")) << ReadFile(root_ / "player.out") << ReadFile(root_ / "player.err");

    // The 5 is a JSON number where a string is required. The sender exits with 1, and the running
    // player must still take the next message.
    RunResult bad = RunCommand({kPush, data.string(), R"({"from": "ops", "data": {"n": 5}})"}, root_);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("tovela-push: the message is malformed: \"data\" values must be strings; \"n\" is a number"),
              std::string::npos)
        << bad.all();

    // In a raw string the backslashes reach the sender unchanged as JSON escapes; decoded, they
    // become the plain quotes and the real line break expected in the log below.
    RunResult good = RunCommand(
        {kPush, data.string(), R"({"from": "ops", "data": {"room": "7"}, "notification": "Hi \"you\"\nline two"})"}, root_);
    EXPECT_EQ(good.exitCode, 0) << good.all();
    // Wait for the exit before reading the output files, or the last lines might still be missing.
    EXPECT_EQ(player.Wait(30), 0);
    const std::string out = ReadFile(root_ / "player.out") + ReadFile(root_ / "player.err");
    EXPECT_NE(out.find("lang pt languageid 2"), std::string::npos) << out;
    EXPECT_NE(out.find("fireBase OnMessageReceived key: room   value:7"), std::string::npos) << out;
    EXPECT_NE(out.find("got: Hi \"you\"\nline two"), std::string::npos) << out;
    // The socket file must go with the player, which also sets up the next step, where a
    // well-formed message finds nobody.
    EXPECT_FALSE(fs::exists(data / "push.sock"));

    RunResult none = RunCommand({kPush, data.string(), R"({"from": "ops"})"}, root_);
    // No listener gives 2, distinct from the 1 for a malformed message.
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("no client is listening in " + data.string()), std::string::npos) << none.all();

    RunResult events = RunCommand({kPlayer, "--events", "--data-dir", data.string()}, root_);
    EXPECT_EQ(events.exitCode, 0) << events.all();
    EXPECT_NE(events.out.find("appsflyer  start  {\"log_level\":\"info\",\"app_id\":\""), std::string::npos) << events.out;
    EXPECT_NE(events.out.find("appsflyer  event  af_login  {\"method\":\"guest\"}"), std::string::npos) << events.out;
    EXPECT_NE(events.out.find("share_text  come and play"), std::string::npos) << events.out;
    // The script passed this key to Launch; the printed journal must not reveal it.
    EXPECT_EQ(events.out.find("dev-key"), std::string::npos);

    // Development mode keeps its writable directory in its cache, and --events looks there.
    const fs::path cache = root_ / "dev-cache";
    // The cache has no data directory yet: a missing journal is reported as such and still counts
    // as success.
    RunResult empty = RunCommand({kPlayer, "--events", "--dev", (root_ / "scripts").string(), "--cache", cache.string()}, root_);
    EXPECT_EQ(empty.exitCode, 0) << empty.all();
    EXPECT_NE(empty.out.find("no services journal in " + (cache / "data").string()), std::string::npos) << empty.all();
    fs::create_directories(cache / "data");
    // Copies only the regular files at the top level, enough for the journal to print identically
    // from the new place.
    for (const auto& e : fs::directory_iterator(data))
        if (e.is_regular_file()) fs::copy_file(e.path(), cache / "data" / e.path().filename());
    RunResult dev = RunCommand({kPlayer, "--events", "--dev", (root_ / "scripts").string(), "--cache", cache.string()}, root_);
    EXPECT_EQ(dev.exitCode, 0) << dev.all();
    EXPECT_EQ(dev.out, events.out);
    // An explicit --data-dir still wins in development mode.
    RunResult given = RunCommand(
        {kPlayer, "--events", "--dev", (root_ / "scripts").string(), "--cache", cache.string(), "--data-dir", data.string()}, root_);
    EXPECT_EQ(given.out, events.out);
}

}  // namespace Tovela::Test
