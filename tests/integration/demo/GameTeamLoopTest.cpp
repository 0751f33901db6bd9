// A game team's loop with the real tools: `tovela-pack init`, the player's development mode
// with hot reload (a broken save, a script that raises, then a working menu), input events that
// press that menu's button, and `tovela-pack serve` carrying an update to a player. Every child
// process and every wait for a line of output is bounded; nothing is timed.
#include "DemoFixture.h"

namespace Tovela::Test {

namespace {

class GameTeamLoopTest : public DemoTest {
protected:
    // Waits (at most `seconds`) until `file` holds `text` after position `from`; where it ends.
    static size_t WaitFor(const fs::path& file, const std::string& text, size_t from = 0, double seconds = 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string all = ReadFile(file);
            size_t at = all.find(text, from);
            if (at != std::string::npos) return at + text.size();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::string::npos;
    }
};

// A menu with a button and a slider, in the starter's bundle "main".
constexpr const char* kMenu = R"({"format": 1, "root": {"name": "Menu",
  "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
  "components": [{"type": "Canvas", "fields": {"sortingOrder": 10}}, {"type": "GraphicRaycaster"}],
  "children": [
    {"name": "Play",
     "transform": {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 120]}},
     "components": [{"type": "Image", "id": "playImage"}, {"type": "Button", "fields": {"targetGraphic": {"ref": "playImage"}}}]},
    {"name": "Volume",
     "transform": {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.3], "anchorMax": [0.5, 0.3], "sizeDelta": [600, 60]}},
     "components": [{"type": "Image", "id": "track"}, {"type": "Slider", "fields": {"targetGraphic": {"ref": "track"}}}]}
  ]}})";

// The menu's script: the slider dragged full, typed text and the button, each answered in a line.
constexpr const char* kMenuMain = R"lua(GameMain = {}
local RM = Tovela.ResourcesManager.Instance
function GameMain.Start(param)
    RM:GetSceneObjectSync("main", "menu", function(template)
        local menu = Engine.Object.Instantiate(template)
        menu.name = "Menu"
        local volume = menu.transform:Find("Volume").gameObject:GetComponent("Slider")
        volume.onValueChanged:AddListener(function(v)
            if v > 0.99 then print("[GameMain] volume full") end
        end)
        Tovela.UpdateManager.Instance:AddUpdateCallBack(function()
            local typed = Engine.Input.inputString
            if typed ~= "" then print("[GameMain] typed " .. typed) end
        end)
        local play = menu.transform:Find("Play").gameObject:GetComponent("Button")
        play.onClick:AddListener(function()
            print("[GameMain] play pressed")
            Tovela.UpdateManager.Instance:QuitApp()
        end)
        print("[GameMain] menu up (" .. param .. ")")
    end, "GameMain")
end
function GameMain.OnApplicationQuit() print("[GameMain] OnApplicationQuit") end
)lua";

}  // namespace

TEST_F(GameTeamLoopTest, InitDevelopmentModeHotReloadAndInputPressingAButton) {
    const fs::path tree = root_ / "game", cache = root_ / "cache", out = root_ / "dev.out", err = root_ / "dev.err";
    Pack({kPack, "init", tree.string()});
    ASSERT_FALSE(HasFatalFailure());
    // The events wait for the menu, which only the reloaded scripts build.
    WriteFile(root_ / "input.txt",
              "# drive the menu\n"
              "1 drag Menu/Volume 840,576 5\n"
              "+1 type hello\n"
              "+1 tap Menu/Play\n");
    Child player({kPlayer, "--dev", tree.string(), "--cache", cache.string(), "--seconds", "60", "--input",
                  (root_ / "input.txt").string()},
                 out, err);
    ASSERT_TRUE(player.Started());
    const fs::path main = tree / "lua/Start/Lua/GameMain.lua";

    size_t at = WaitFor(out, "[GameMain] Hello from the bundle \"main\".");
    ASSERT_NE(at, std::string::npos) << "the starter did not start:\n" << ReadFile(out) << ReadFile(err);

    // A save that does not compile: the build says where, the game goes on and waits.
    WriteFile(main, "GameMain = {\n");
    at = WaitFor(out, "the build failed; the game waits for the next save", at);
    ASSERT_NE(at, std::string::npos) << ReadFile(out);
    EXPECT_NE(ReadFile(out).find("tovela-player: dev: error: lua/Start/Lua/GameMain.lua:2:"), std::string::npos);

    // A script that compiles but raises in Start: shown, and the game waits again.
    WriteFile(main, "GameMain = {}\nfunction GameMain.Start() error('not yet') end\n");
    at = WaitFor(out, "a script error reached the host (see above); the game waits for the next save", at);
    ASSERT_NE(at, std::string::npos) << ReadFile(out);

    // The menu: a new template in the bundle and the script that uses it.
    WriteFile(tree / "bundles/main/menu.prefab.json", kMenu);
    WriteFile(main, kMenuMain);
    int code = player.Wait(60);
    std::string text = ReadFile(out);
    EXPECT_EQ(code, 0) << text << ReadFile(err);
    EXPECT_TRUE(InOrder(text.substr(at), {"changed: rebuilding", "restarting (scripts reset, GameMain.Start again)",
                                          "[GameMain] menu up (dev)", "tovela-player: input: frame",
                                          "drag from Menu/Volume at (540, 576)", "[GameMain] volume full",
                                          "type (5 bytes)", "[GameMain] typed hello", "tap Menu/Play at (540, 960)",
                                          "[GameMain] play pressed", "[GameMain] OnApplicationQuit",
                                          "tovela-player: the scripts quit the app"}));
    // The starter's loading screen asks for no picture, and its tree builds without a warning.
    EXPECT_EQ(text.find("ShowRawImage"), std::string::npos) << text;
    EXPECT_EQ(text.find("dev: warning"), std::string::npos) << text;
}

// Every mode runs the player's own loop: the stepped clock makes a 100 ms timer fire within 30
// frames, and a run that ends on its limit still sends the quit hooks.
TEST_F(GameTeamLoopTest, LooseScriptsRunOnTheSteppedClockAndGetTheQuitHooks) {
    WriteFile(root_ / "scripts/Start/Lua/GameMain.lua", R"lua(GameMain = {}
function GameMain.Start() Tovela.LuaTimer.AddDelay(100, function() print("[GameMain] timer fired") end) end
function GameMain.OnApplicationQuit() print("[GameMain] OnApplicationQuit") end
)lua");
    RunResult r = RunCommand({kPlayer, "--scripts", (root_ / "scripts").string(), "--data-dir", Data().string(),
                              "--stepped", "--frames", "30"},
                             root_);
    EXPECT_EQ(r.exitCode, 3) << r.all();
    EXPECT_TRUE(InOrder(r.out, {"[GameMain] timer fired", "[GameMain] OnApplicationQuit",
                                "stopped: the limit of 30 frames ran out"}))
        << r.all();
}

// `serve` is the update loop: the first run's package is the app, a later run with a raised
// version is an update that app downloads; a change without a new version is refused.
TEST_F(GameTeamLoopTest, ServeCarriesAnUpdateToThePlayer) {
    const fs::path tree = root_ / "game", work = root_ / "work";
    Pack({kPack, "init", tree.string()});
    ASSERT_FALSE(HasFatalFailure());
    // A game that shows its text and leaves.
    WriteFile(tree / "lua/Start/Lua/GameMain.lua", R"lua(GameMain = {}
function GameMain.Start()
    Tovela.ResourcesManager.Instance:GetTextSync("main", "hello", function(asset)
        print("[GameMain] says " .. asset.text:gsub("%s+$", ""))
        Tovela.UpdateManager.Instance:QuitApp()
    end, "GameMain")
end
)lua");
    auto serve = [&](const std::string& name) {
        auto child = std::make_unique<Child>(std::vector<std::string>{kPack, "serve", tree.string(), "--work", work.string(),
                                                                      "--port", "0"},
                                             root_ / (name + ".out"), root_ / (name + ".err"));
        return child;
    };
    // The printed player command, once the server listens.
    auto command = [&](const std::string& name) -> std::vector<std::string> {
        size_t at = WaitFor(root_ / (name + ".out"), "run the game: ");
        if (at == std::string::npos) return {};
        std::string rest = ReadFile(root_ / (name + ".out")).substr(at);
        std::istringstream words(rest.substr(0, rest.find('\n')));
        std::vector<std::string> argv;
        for (std::string w; words >> w;) argv.push_back(w);
        return argv;
    };
    auto play = [&](std::vector<std::string> argv) {
        argv.insert(argv.end(), {"--stepped", "--frames", "3000"});
        return RunCommand(argv, root_);
    };

    auto first = serve("serve1");
    auto argv = command("serve1");
    ASSERT_GE(argv.size(), 5u) << ReadFile(root_ / "serve1.out") << ReadFile(root_ / "serve1.err");
    EXPECT_EQ(argv[0], kPlayer);
    RunResult r = play(argv);
    EXPECT_EQ(r.exitCode, 0) << r.all();
    EXPECT_NE(r.out.find("[GameMain] says Hello from the bundle \"main\"."), std::string::npos) << r.all();
    first->Kill();

    // The next version: new text, the version raised.
    WriteFile(tree / "bundles/main/hello.txt", "Hello from version 1.0.1.\n");
    std::string config = ReadFile(tree / "config.json");
    config.replace(config.find("\"1.0.0\""), 7, "\"1.0.1\"");
    WriteFile(tree / "config.json", config);
    // The work folder keeps the port its package was built for: another one is refused, and
    // without --port serve takes it again.
    std::string built = ReadFile(work / "package/config.bytes");
    int port = std::stoi(built.substr(built.find("127.0.0.1:") + 10));
    RunResult refused =
        RunCommand({kPack, "serve", tree.string(), "--work", work.string(), "--port", std::to_string(port + 1)}, root_);
    EXPECT_EQ(refused.exitCode, 1) << refused.all();
    EXPECT_NE(refused.err.find("was built for http://127.0.0.1:" + std::to_string(port) + "; run serve without --port"),
              std::string::npos)
        << refused.all();
    auto second = std::make_unique<Child>(std::vector<std::string>{kPack, "serve", tree.string(), "--work", work.string()},
                                          root_ / "serve2.out", root_ / "serve2.err");
    argv = command("serve2");
    ASSERT_GE(argv.size(), 5u) << ReadFile(root_ / "serve2.out") << ReadFile(root_ / "serve2.err");
    r = play(argv);
    EXPECT_EQ(r.exitCode, 0) << r.all();
    EXPECT_TRUE(InOrder(r.out, {"need update size", "[GameMain] says Hello from version 1.0.1."})) << r.all();
    second->Kill();

    // A change under a version already published is refused, with what to do instead.
    WriteFile(tree / "bundles/main/hello.txt", "Changed again.\n");
    RunResult again = RunCommand({kPack, "serve", tree.string(), "--work", work.string()}, root_);
    EXPECT_EQ(again.exitCode, 1) << again.all();
    EXPECT_TRUE(InOrder(again.err, {"already published with other content", "raise \"version\" in config.json"}))
        << again.all();
}

}  // namespace Tovela::Test
