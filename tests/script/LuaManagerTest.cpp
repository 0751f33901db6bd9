// The Lua host against real Lua bundles on disk: module resolution, the main module contract,
// per-frame work, application events, restart and the host's error handling.
#include <lua.hpp>

#include "launch/LaunchTypes.h"
#include "launch/ScriptHost.h"
#include "launch/UpdateManager.h"
#include "platform/engine/Time.h"
#include "platform/lua/LuaStack.h"
#include "resources/ResourcesManager.h"
#include "script/LuaTimer.h"
#include "script/ScriptApi.h"
#include "script/ScriptFixture.h"

using namespace Tovela;
using Tovela::Testing::LogHas;

namespace {

// Writes small Lua bundles to disk, starts the script host on them and checks the outcome from
// both sides: C++ asks LuaManager, and chunks run through Eval report the script's state as text.
// The usual main module below records calls in fields of GameMain, so a count or flag there shows
// what reached the script and whether the environment is new. Bundle table, timer wheel and error
// count are static and outlive an environment, which is why tests take baselines and reset between
// cases.
const char* kMain = R"(
GameMain = {}
GameMain.loadedFrom = debug.getinfo(1, 'S').short_src
function GameMain.Start(param) GameMain.param = param; GameMain.started = (GameMain.started or 0) + 1 end
function GameMain.OnApplicationFocus(f) GameMain.focus = (GameMain.focus or '') .. tostring(f) .. ';' end
function GameMain.OnApplicationQuit() GameMain.quit = true end
)";

class LuaManagerTest : public Tovela::Testing::ScriptFixture {
protected:
    // The bundle must be on disk before StartGame, which opens it and runs the main module. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void StartWithMain(const std::string& main = kMain) {
        WriteLuaBundle("start", {{"Start/Lua/GameMain", main}});
        LuaManager::Instance()->StartGame();
        ASSERT_NE(LuaManager::Instance()->GetLuaEnv(), nullptr);
    }
};

TEST_F(LuaManagerTest, StartGameRunsTheMainModuleFromTheStartBundle) {
    // Set before the start because StartGame hands it to GameMain.Start as its argument.
    UpdateManager::Instance()->GameParam = "slots";
    StartWithMain();
    EXPECT_EQ(Eval("return GameMain.loadedFrom .. ' ' .. GameMain.param .. ' ' .. GameMain.started"),
              "Start/Lua/GameMain.lua slots 1");
    EXPECT_TRUE(LuaManager::abDict.count("start"));
}

TEST_F(LuaManagerTest, ModuleNamesResolveToBundlesAndAssets) {
    WriteLuaBundle("config", {{"config", "return {name = 'config'}"}});
    WriteLuaBundle("game_keno", {{"Game_Keno/Rules", "return {name = 'keno'}"}});
    StartWithMain();
    auto* host = LuaManager::Instance();
    host->LoadLuaAssetBundle("config");
    host->LoadLuaAssetBundle("Game_Keno");  // the key is lower case, the asset name keeps its case
    host->LoadLuaAssetBundle("GAME_KENO");  // already open: nothing happens
    // The three are start, config and game_keno; the second spelling of the keno name added no
    // entry.
    EXPECT_EQ(LuaManager::abDict.size(), 3u);
    EXPECT_EQ(Eval("return require('config').name .. require('Game_Keno.Rules').name"), "configkeno");

    // CustomLoader rewrites its argument in place, dots to slashes with .lua added, and does so
    // even when it finds nothing. The part before the first dot, in lower case, picks the bundle:
    // Game_Keno.Rules looks in game_keno for Game_Keno/Rules. A name without a dot, such as
    // config, serves as both bundle and asset.
    struct Case {
        std::string module, path;
        bool found;
    } cases[] = {
        {"Start.Lua.GameMain", "Start/Lua/GameMain.lua", true},
        {"config", "config.lua", true},
        {"Game_Keno.Rules", "Game_Keno/Rules.lua", true},
        {"Game_Keno.Missing", "Game_Keno/Missing.lua", false},
    };
    for (auto& c : cases) {
        std::string p = c.module;
        EXPECT_EQ(LuaManager::CustomLoader(p).has_value(), c.found) << c.module;
        EXPECT_EQ(p, c.path);
    }
    Engine::Log::Capture log;
    // These names belong to other searchers, so the loader declines them without a log line; an
    // ordinary name with no open bundle, like Lobby.Main below, is logged.
    for (const char* quiet : {"socket", "socket.core", "libpdebug", "enginelua.util"}) {
        std::string p = quiet;
        EXPECT_FALSE(LuaManager::CustomLoader(p).has_value());
    }
    EXPECT_TRUE(log->Lines().empty());
    std::string p = "Lobby.Main";
    EXPECT_FALSE(LuaManager::CustomLoader(p).has_value());
    EXPECT_TRUE(log->Contains("not find moduleName = lobby  filePath = Lobby/Main.lua"));
}

// "module not found" says where the program's loader looked before Lua's own search paths.
TEST_F(LuaManagerTest, AMissingModuleNamesTheBundleAndAssetOrTheFileTried) {
    StartWithMain();
    // pcall turns the failed require into a value, so the whole message with each searcher's part
    // can be examined.
    auto error = [&](const std::string& module) { return Eval("local ok, e = pcall(require, '" + module + "') return e"); };
    const std::string bundle = root.string() + "/luabytes/";
    struct Case {
        const char* module;
        std::string where;
    } cases[] = {
        {"Start.Lua.Lobbby",
         "no asset 'assets/luabytes/Start/Lua/Lobbby.lua.bytes' in the Lua bundle 'start' (" + bundle + "start)"},
        {"Game_Keno.Rules", "no open Lua bundle 'game_keno' (" + bundle + "game_keno; a game's bundle opens with "
                            "ResourcesManager.LoadLuaModule)"},
    };
    // Both texts must be in one message, ours at the smaller offset, because the program's loader
    // is asked before Lua's path searchers.
    for (const auto& c : cases) {
        std::string e = error(c.module);
        size_t ours = e.find("\n\t" + c.where), luas = e.find("\n\tno file '");
        EXPECT_NE(ours, std::string::npos) << e;
        EXPECT_LT(ours, luas) << e;
    }
    EXPECT_EQ(error("socket.nothere").find("Lua bundle"), std::string::npos);  // other searchers' names

    // The loose folder is set while no environment exists, and InitLuaEnv then builds one without
    // running a main module, so no GameMain is needed in that folder.
    LuaManager::Instance()->Reset();
    LuaManager::looseScriptsFolder = (root / "loose").string();
    LuaManager::Instance()->InitLuaEnv();
    EXPECT_NE(error("Start.Lua.Lobbby").find("\n\tno file '" + (root / "loose").string() + "/Start/Lua/Lobbby.lua' (loose scripts)"),
              std::string::npos);
    // The setting is static and would otherwise carry over into later tests.
    LuaManager::looseScriptsFolder.clear();
}

TEST_F(LuaManagerTest, LuaBundlesOpenOnceAndCloseOnlyWhenOpen) {
    StartWithMain();
    auto* host = LuaManager::Instance();
    Engine::Log::Capture log;
    host->LoadLuaAssetBundle("nothere");
    // The logged path ends in the lower-case key, and a failed open must leave no entry in abDict,
    // or a later load of that name would count as already open.
    EXPECT_TRUE(log->Contains("------模块加载失败----- loadPath = " + root.string() + "/luabytes/nothere"));
    EXPECT_FALSE(LuaManager::abDict.count("nothere"));
    host->UnLoadLuaAssetBundle("nothere");  // not open: nothing happens
    WriteLuaBundle("extra", {{"extra/a", "return {v = 1}"}});
    host->LoadLuaAssetBundle("extra");
    EXPECT_EQ(Eval("return require('extra.a').v"), "1");
    // Closing folds case as opening does, so Extra closes the bundle opened as extra.
    host->UnLoadLuaAssetBundle("Extra");
    EXPECT_FALSE(LuaManager::abDict.count("extra"));
    std::string path = "extra.b";
    EXPECT_FALSE(LuaManager::CustomLoader(path).has_value());

    // The resources manager reaches the host once the script API is set up.
    ScriptApi::RegisterAll();
    // Emptied so that the next check sees only what the call through ResourcesManager logs.
    log->Clear();
    ResourcesManager::Instance()->LoadLuaModule("Elsewhere");
    EXPECT_TRUE(log->Contains("------模块加载失败----- loadPath = " + root.string() + "/luabytes/elsewhere"));
}

TEST_F(LuaManagerTest, PerFrameWorkStopsAfterResetUntilTheNextStart) {
    StartWithMain();
    auto& rt = Engine::Runtime::Get();
    // The timer clock counts whole jiffies, so a single 20 ms frame may not move it; two frames
    // do.
    int before = LuaTimer::now();
    rt.Step();
    rt.Step();
    EXPECT_GT(LuaTimer::now(), before);
    // Even a delay of 0 does not run inside AddDelay; the handler waits for the frame stepped
    // next.
    EXPECT_EQ(Eval("Tovela.LuaTimer.AddDelay(0, function() GameMain.ticked = true end) return 1"), "1");
    rt.Step();
    EXPECT_EQ(Eval("return tostring(GameMain.ticked)"), "true");

    LuaManager::Instance()->Reset();
    EXPECT_EQ(LuaManager::Instance()->GetLuaEnv(), nullptr);
    EXPECT_TRUE(LuaManager::abDict.empty());
    // With no environment, frames no longer advance the timer clock, and the focus event sent
    // below has no script to reach.
    int frozen = LuaTimer::now();
    rt.Step();
    rt.SendApplicationFocus(true);
    EXPECT_EQ(LuaTimer::now(), frozen);

    LuaManager::Instance()->StartGame();  // a fresh environment runs the main module again
    // Start adds to the old count, so a GameMain that had survived the reset would answer 2.
    EXPECT_EQ(Eval("return GameMain.started"), "1");
    rt.SendApplicationFocus(false);
    // Only the event sent after the restart is recorded; the earlier true was dropped, not kept
    // for the new environment.
    EXPECT_EQ(Eval("return GameMain.focus"), "false;");
}

TEST_F(LuaManagerTest, FocusAndQuitReachGameMain) {
    StartWithMain();
    auto& rt = Engine::Runtime::Get();
    rt.SendApplicationFocus(false);
    rt.SendApplicationFocus(true);
    rt.SendApplicationQuit();
    // Focus events append in the order sent, giving false;true; and the final true is the quit
    // flag.
    EXPECT_EQ(Eval("return GameMain.focus .. tostring(GameMain.quit)"), "false;true;true");
}

TEST_F(LuaManagerTest, ScriptErrorsAreLoggedAndTheHostGoesOn) {
    StartWithMain();
    auto* host = LuaManager::Instance();
    Engine::Log::Capture log;
    // The count runs on across tests, so only its growth is compared.
    int errors = LuaManager::uncaughtErrors();
    // SafeDoString catches the error, logs it with a traceback and counts it, so nothing is thrown
    // into the test.
    host->SafeDoString("local x = nil; return x.y");
    EXPECT_TRUE(LogHas(*log, "Orvo iexception : [string \"chunk\"]:1: attempt to index a nil value (local 'x')\n stack traceback:"));
    EXPECT_EQ(LuaManager::uncaughtErrors(), errors + 1);
    // A timer handler that fails is logged with its chunk and line; the frame goes on.
    host->SafeDoString("Tovela.LuaTimer.AddDelay(0, function() error('late failure') end)");
    for (int i = 0; i < 3; ++i) Engine::Runtime::Get().Step();  // 20 ms frames: a jiffy within two
    EXPECT_TRUE(LogHas(*log, "[string \"chunk\"]:1: late failure"));
    // The same environment still evaluates code after both failures.
    EXPECT_EQ(Eval("return 1 + 1"), "2");

    // Require reports a missing module in the log and returns an invalid table instead of
    // throwing.
    EXPECT_EQ(host->Require("no.such.module").valid(), false);
    EXPECT_TRUE(LogHas(*log, "module 'no.such.module' not found"));
    EXPECT_FALSE(host->DoFile("Start.Lua.Broken").valid());  // no such script: the loader says null
}

TEST_F(LuaManagerTest, StartGameRunsOnAFreshEnvironmentAndReportsAMissingStart) {
    struct Case {
        const char* main;
        const char* logged;
    } cases[] = {
        {"x = 1", "Orvo iexception : [string \"chunk\"]:1: attempt to index a nil value (global 'GameMain')\n stack traceback:"},
        {"GameMain = {}", "Orvo iexception : [string \"chunk\"]:1: attempt to call a nil value (field 'Start')\n stack traceback:"},
    };
    // The two mains fail at different steps: without GameMain the lookup of Start indexes nil, and
    // with an empty GameMain the call itself hits nil. Each counts as one uncaught error and
    // leaves startReturned false.
    for (auto& c : cases) {
        WriteLuaBundle("start", {{"Start/Lua/GameMain", c.main}});
        Engine::Log::Capture log;
        int errors = LuaManager::uncaughtErrors();
        LuaManager::Instance()->StartGame();
        EXPECT_TRUE(LogHas(*log, c.logged)) << c.main;
        EXPECT_EQ(LuaManager::uncaughtErrors(), errors + 1);
        EXPECT_FALSE(LuaManager::Instance()->startReturned()) << c.main;
        // Closes the environment and its bundles so that the next case opens the start bundle just
        // rewritten.
        LuaManager::Instance()->Reset();
    }
    // The launcher's view: a start function that raises has not returned, one that ends has.
    ScriptApi::RegisterAll();
    // RegisterAll is what installs the script host that the launcher talks to; ASSERT stops here
    // because the lines below dereference it.
    ASSERT_NE(ScriptHost::Current(), nullptr);
    WriteLuaBundle("start", {{"Start/Lua/GameMain", "GameMain = {Start = function() error('broken') end}"}});
    EXPECT_FALSE(ScriptHost::Current()->StartGame());
    ScriptHost::Current()->Reset();
    WriteLuaBundle("start", {{"Start/Lua/GameMain", "GameMain = {Start = function() end}"}});
    EXPECT_TRUE(ScriptHost::Current()->StartGame());
    ScriptHost::Current()->Reset();
    // Starting again without a reset runs the main module on a new environment.
    StartWithMain();
    // A global planted in the running environment; if the second StartGame reused that
    // environment, it would still read true.
    Eval("marker = true");
    LuaManager::Instance()->StartGame();
    EXPECT_EQ(Eval("return tostring(marker) .. ' ' .. GameMain.started"), "nil 1");
}

TEST_F(LuaManagerTest, LoadScriptRunsRequireOfTheName) {
    StartWithMain();
    // Lua's require consults package.preload first and passes the module name to the function
    // found there, so no bundle is needed and the recorded name shows that LoadScript passed it on
    // with its dot unchanged.
    Eval("package.preload['a.b'] = function(name) loadedName = name end");
    LuaManager::Instance()->LoadScript("a.b");
    EXPECT_EQ(Eval("return loadedName"), "a.b");
}

TEST_F(LuaManagerTest, DoFileAndRequireGiveTablesOrNothing) {
    // This test writes the start bundle itself rather than through StartWithMain, as the extra
    // scripts must sit in the same bundle as the main module before it is opened.
    WriteLuaBundle("start", {{"Start/Lua/GameMain", kMain}, {"Start/Lua/Conf", "return {n = 5}"},
                             {"Start/Lua/Plain", "x = 1"}, {"Start/Lua/Bad", "error('bad file')"}});
    auto* host = LuaManager::Instance();
    host->StartGame();
    EXPECT_EQ(host->DoFile("Start.Lua.Conf").Get<int>("n"), 5);
    // A script that runs but returns no table gives the same invalid result as a missing one, so
    // valid() alone cannot tell the two apart.
    EXPECT_FALSE(host->DoFile("Start.Lua.Plain").valid());
    EXPECT_FALSE(host->DoFile("Start.Lua.Missing").valid());
    // DoFile lets a script's error out as an exception, unlike SafeDoString, so C++ callers have
    // to expect it.
    EXPECT_THROW(host->DoFile("Start.Lua.Bad"), Engine::LuaException);
    EXPECT_EQ(host->Require("Start.Lua.Conf").Get<int>("n"), 5);
    // Called from Lua, the same failure arrives as an ordinary Lua error that pcall can catch,
    // with the message still naming the failing script and its line.
    EXPECT_EQ(Eval("local ok, e = pcall(function() Tovela.LuaManager.Instance:DoFile('Start.Lua.Bad') end); return e"),
              "Start/Lua/Bad.lua:1: bad file");
    // A function can be named by table and field or by one dotted path; an unknown field gives an
    // invalid function, not an error.
    EXPECT_TRUE(host->GetGlobalFunction("GameMain", "Start").valid());
    EXPECT_FALSE(host->GetGlobalFunction("GameMain", "Nope").valid());
    EXPECT_TRUE(host->GetGlobalFunction("GameMain.OnApplicationQuit").valid());
}

TEST_F(LuaManagerTest, AScriptMayResetItsOwnHost) {
    StartWithMain();
    // GetLuaEnv() is null as soon as Reset returns, yet the Lua state must stay open for the rest
    // of the chunk, whose assignment to GameMain.after still runs.
    LuaManager::Instance()->SafeDoString("Tovela.LuaManager.Instance:Reset(); GameMain.after = true");
    EXPECT_EQ(LuaManager::Instance()->GetLuaEnv(), nullptr);
    Engine::Runtime::Get().Step();  // the abandoned state is closed at a safe point
    LuaManager::Instance()->StartGame();
    // The assignment went to the abandoned state, so the new GameMain has no such field.
    EXPECT_EQ(Eval("return tostring(GameMain.after)"), "nil");
}

TEST_F(LuaManagerTest, RequireAfterTheHostWasTornDownInTheSameCallFindsNothing) {
    // The state lives on until the running call returns, but the environment that owned the
    // module searcher is gone: a require of a module not loaded yet must not reach it.
    RegisterLaunchTypes();
    // Four ways a script can lose its environment in the middle of a call; each must end in the
    // same Lua error.
    const char* teardowns[] = {
        "Tovela.LuaManager.Instance:Reset()",
        "Tovela.LuaManager.Instance:Dispose()",
        "Tovela.LuaManager.Instance:DisposeLuaEnv()",
        "Engine.GameObject.Create('launch'):AddComponent('GameLaunch'):Restar()",
    };
    for (const char* teardown : teardowns) {
        WriteLuaBundle("start", {{"Start/Lua/GameMain", kMain}, {"Start/Lua/Later", "return {later = true}"}});
        LuaManager::Instance()->StartGame();
        Engine::Log::Capture log;
        // Later must not have been required before the teardown, since require would then answer
        // from package.loaded and never ask the searcher. The result goes to the engine log
        // because the environment Eval would use is gone.
        LuaManager::Instance()->SafeDoString(std::string(teardown) + R"(
            local ok, err = pcall(require, 'Start.Lua.Later')
            Engine.Debug.Log('required: ' .. tostring(ok) .. ' ' .. tostring(err))
        )");
        EXPECT_TRUE(LogHas(*log, "required: false")) << teardown;
        EXPECT_TRUE(LogHas(*log, "the Lua environment has been disposed")) << teardown;
        Engine::Runtime::Get().Step();  // the abandoned state closes at the next safe point
        // The teardowns differ in what they close, so host, bundle table and loaded bundles are
        // all cleared before the next pass writes its bundle again.
        LuaManager::Instance()->Reset();
        LuaManager::abDict.clear();
        Engine::AssetBundle::UnloadAllAssetBundles(true);
    }
}

TEST_F(LuaManagerTest, TimersOfADiscardedEnvironmentNeverCallIntoIt) {
    StartWithMain();
    // Repeats every 20 ms for as long as the handler returns true, so it is still on the wheel
    // when the environment goes.
    Eval("Tovela.LuaTimer.Add(0, 20, function() GameMain.n = (GameMain.n or 0) + 1; return true end)");
    Engine::Runtime::Get().Step();
    // Taken while the repeating timer is live. The wheel is shared by successive environments, so
    // Reset alone does not prove that the timer has left it.
    size_t live = LuaTimer::Wheel().liveCount();
    LuaManager::Instance()->Reset();
    LuaManager::Instance()->StartGame();
    for (int i = 0; i < 5; ++i) Engine::Runtime::Get().Step();
    // A handler that still ran against the new environment would have set GameMain.n there.
    EXPECT_EQ(Eval("return tostring(GameMain.n)"), "nil");
    EXPECT_LT(LuaTimer::Wheel().liveCount(), live);  // the old repeating timer answered false and left
}

TEST_F(LuaManagerTest, DecryptIsItsOwnInverse) {
    std::vector<uint8_t> empty;
    LuaManager::Decrypt(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<uint8_t> data(100);
    // The cast keeps the low eight bits, so values wrap: i = 37 gives 259, stored as 3.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    auto copy = data;
    LuaManager::Decrypt(data);
    EXPECT_NE(data, copy);
    // Each byte is XORed with a key byte, which is why a second pass restores it. Byte 14 holds
    // 98; XOR with 'T' (84) gives 54, and XOR with 84 again gives 98.
    EXPECT_EQ(data[0], copy[0] ^ 'T');
    EXPECT_EQ(data[14], copy[14] ^ 'T');  // the key repeats every 14 bytes
    LuaManager::Decrypt(data);
    EXPECT_EQ(data, copy);
    StartWithMain();
    // The Lua binding takes and returns strings, so the round trip is checked there on a return
    // value rather than on a buffer changed in place.
    EXPECT_EQ(Eval("local M = Tovela.LuaManager; return M.Decrypt(M.Decrypt('hello'))"), "hello");
}

}  // namespace
