// tovela-player: the headless client. It sets up the engine from the command line, loads the
// first scene and runs the frame loop until the scripts quit the app (exit 0), a script error
// reaches the host (exit 1), or a frame or time limit runs out (exit 3), each ending with a
// one-line reason. In development mode (--scripts, --main) it runs loose scripts instead of the
// boot.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "FirstScene.h"
#include "LoadingScreenView.h"
#include "PlayerOptions.h"
#include "launch/GameLaunch.h"
#include "launch/LaunchTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/ui/UITypes.h"
#include "platform/engine/Application.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/web/WebTransfers.h"
#include "script/LuaManager.h"

using namespace Tovela;
using namespace Tovela::Player;

namespace {

enum ExitCode { kQuit = 0, kScriptError = 1, kBadSetup = 2, kLimit = 3 };

// On a terminal the bar is redrawn in place; a log line must start below it, not after it.
class BelowTheBar : public Engine::TerminalSink {
public:
    BelowTheBar(LoadingScreenView& view, Engine::LogLevel minimum)
        : TerminalSink(minimum), view_(view), minimum_(minimum) {}
    void Write(Engine::LogLevel level, std::string_view line) override {
        if (level < minimum_) return;
        view_.BreakBarLine();
        TerminalSink::Write(level, line);
    }

private:
    LoadingScreenView& view_;
    Engine::LogLevel minimum_;
};

// What a run that ran out of time was waiting for, so its last line says why it never got there.
std::string WhyNotDone(const FirstScene& scene, const LoadingScreenView& view) {
    if (!scene.launch || !scene.launch->uiLoading)
        return " (the loading screen never came up: is the \"uiinit\" bundle in the package?)";
    if (view.panelsShown() > 0)
        return " (the loading screen's panel came up " + std::to_string(view.panelsShown()) + " time(s), last: \"" +
               view.lastPanelText() + "\")";
    return "";
}

int RunLoop(const PlayerOptions& options, const FirstScene& scene, const LoadingScreenView& view) {
    auto& rt = Engine::Runtime::Get();
    long long frames = 0;
    while (true) {
        rt.Step();
        ++frames;
        if (Engine::Application::isQuitRequested()) {
            rt.SendApplicationQuit();
            std::printf("tovela-player: the scripts quit the app after %lld frames\n", frames);
            return Engine::Application::exitCode();
        }
        if (LuaManager::uncaughtErrors() > 0) {
            std::printf("tovela-player: stopped: a script error reached the host (see the error above)\n");
            return kScriptError;
        }
        if (options.frames > 0 && frames >= options.frames) {
            std::printf("tovela-player: stopped: the limit of %d frames ran out before the scripts quit%s\n",
                        options.frames, WhyNotDone(scene, view).c_str());
            return kLimit;
        }
        if (options.seconds > 0 && Engine::Time::unscaledTime() >= options.seconds) {
            std::printf("tovela-player: stopped: the limit of %.1f s ran out before the scripts quit%s\n",
                        options.seconds, WhyNotDone(scene, view).c_str());
            return kLimit;
        }
        rt.SleepUntilNextFrame();
        // A stepped run has no frame pacing: waiting briefly for the transfers in flight keeps a
        // frame budget from being spent while the server is still answering.
        if (options.stepped) Engine::WebTransfers::Get().WaitForActivity(2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    PlayerOptions options;
    int exitCode = 0;
    if (!ParseOptions(argc, argv, options, exitCode)) return exitCode;
    if (!ApplyOptions(options)) return kBadSetup;

    Engine::RegisterUITypes();
    Engine::RegisterAnimTypes();
    RegisterLaunchTypes();
    if (!options.scriptsDir.empty()) return RunDevelopmentMode(options);

    FirstScene scene = FirstScene::Load();
    LoadingScreenView view(scene.launch, options.autoConfirmSeconds, isatty(STDOUT_FILENO) != 0);
    auto terminal = std::make_shared<BelowTheBar>(view, LogLevelOf(options.logLevel));
    Engine::Log::ClearSinks();
    Engine::Log::AddSink(terminal);
    int code = RunLoop(options, scene, view);
    view.BreakBarLine();
    return code;
}
