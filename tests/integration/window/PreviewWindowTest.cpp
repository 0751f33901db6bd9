// The desktop preview window on a virtual X display (xvfb-run): the window opens, a click on it
// reaches a button's handler through the event system, and closing it quits the app with exit
// 0. Skipped where xvfb-run is not installed; a machine without a display never fails it.
#include <cstdlib>
#include <optional>
#include <string>

#include "integration/demo/DemoFixture.h"

namespace Tovela::Test {

namespace {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "";
    size_t start = 0;
    while (start <= all.size()) {
        size_t colon = all.find(':', start);
        std::string dir = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return false;
}

// Sets (or, with nullptr, removes) one environment variable for the children a test starts, and
// puts back what was there when it goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    // Adds one option to a colon-separated list such as a sanitizer's options.
    static ScopedEnv Appending(const char* name, const std::string& option) {
        const char* old = std::getenv(name);
        const std::string value = old && *old ? std::string(old) + ":" + option : option;
        return ScopedEnv(name, value.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1); else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A button over the whole screen, so a click anywhere in the window presses it.
constexpr const char* kMenu = R"({"format": 1, "root": {"name": "Menu",
  "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
  "components": [{"type": "Canvas", "fields": {"sortingOrder": 10}}, {"type": "GraphicRaycaster"}],
  "children": [
    {"name": "Play",
     "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
     "components": [{"type": "Image", "id": "playImage", "fields": {"color": [0.2, 0.6, 0.3, 1]}},
                    {"type": "Button", "fields": {"targetGraphic": {"ref": "playImage"}}}]}
  ]}})";

constexpr const char* kMain = R"lua(GameMain = {}
local RM = Tovela.ResourcesManager.Instance
function GameMain.Start(param)
    RM:GetSceneObjectSync("main", "menu", function(template)
        local menu = Engine.Object.Instantiate(template)
        menu.name = "Menu"
        local play = menu.transform:Find("Play").gameObject:GetComponent("Button")
        play.onClick:AddListener(function() print("[GameMain] play pressed") end)
        print("[GameMain] menu up")
    end, "GameMain")
end
function GameMain.OnApplicationFocus(focus) print("[GameMain] focus " .. tostring(focus)) end
function GameMain.OnApplicationQuit() print("[GameMain] OnApplicationQuit") end
)lua";

}  // namespace

TEST_F(DemoTest, PreviewWindowTakesAClickAndClosingQuits) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: no virtual display to open the window on";
    const fs::path tree = root_ / "game", out = root_ / "window.out", err = root_ / "window.err";
    Pack({kPack, "init", tree.string()});
    ASSERT_FALSE(HasFatalFailure());
    WriteFile(tree / "bundles/main/menu.prefab.json", kMenu);
    WriteFile(tree / "lua/Start/Lua/GameMain.lua", kMain);

    int code = -1;
    {
        // No sound device is wanted on a build machine; SDL's silent driver stands in for one.
        ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
        // Under the address sanitizer: the system libraries SDL loads for a display (D-Bus, the X
        // drivers it unloads again) keep a few allocations to the end; they are not ours to free.
        ScopedEnv asan = ScopedEnv::Appending("ASAN_OPTIONS", "detect_leaks=0");
        // Under the thread sanitizer: the software GL driver draws with threads of its own that
        // the sanitizer cannot see synchronise; its reports are about the driver, not about us.
        const fs::path tsanSupp = root_ / "tsan.supp";
        WriteFile(tsanSupp, "race:swrast_dri.so\nrace:libgallium\n");
        ScopedEnv tsan = ScopedEnv::Appending("TSAN_OPTIONS", "suppressions=" + tsanSupp.string());
        Child run({"xvfb-run", "-a", "-s", "-screen 0 1024x768x24", TOVELA_WINDOW_DRIVER, "120", "[GameMain] menu up",
                   "[GameMain] play pressed", "--", kPlayer, "--dev", tree.string(), "--cache", (root_ / "cache").string(),
                   "--window", "--screen", "360x640", "--seconds", "110"},
                  out, err);
        ASSERT_TRUE(run.Started());
        code = run.Wait(150);
    }
    std::string text = ReadFile(out);
    EXPECT_EQ(code, 0) << text << ReadFile(err);
    EXPECT_TRUE(InOrder(text, {"window_driver: the window is up", "[GameMain] menu up", "window_driver: clicked at",
                               "[GameMain] play pressed", "window_driver: asked the window to close",
                               "[GameMain] focus false", "[GameMain] OnApplicationQuit", "tovela-player: the window was closed after",
                               "window_driver: the player exited with 0"}))
        << text << ReadFile(err);
}

// No desktop: one line on why, exit 2, and the writable directory is never made.
TEST_F(DemoTest, PreviewWindowWithoutADisplayIsRefusedAtOnce) {
    const fs::path tree = root_ / "game";
    Pack({kPack, "init", tree.string()});
    ASSERT_FALSE(HasFatalFailure());
    RunResult r;
    {
        ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), video("SDL_VIDEODRIVER", nullptr);
        r = RunCommand({kPlayer, "--dev", tree.string(), "--cache", (root_ / "cache").string(), "--window"}, root_);
    }
    EXPECT_EQ(r.exitCode, 2) << r.all();
    EXPECT_EQ(r.err, "tovela-player: --window: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)\n")
        << r.all();
    EXPECT_FALSE(fs::exists(root_ / "cache")) << r.all();
}

}  // namespace Tovela::Test
