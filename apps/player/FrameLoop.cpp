/*
 * Steps the engine until something ends the run, and turns that ending into an exit code. The
 * hooks let each mode add work around a step, and the signal handler only sets a flag that the
 * loop polls. Endings are tested after the step in a fixed order, so if two fall in the same
 * frame, the one tested first decides the code.
 */
#include "FrameLoop.h"

#include <csignal>
#include <cstdio>

#include "FirstScene.h"
#include "LoadingScreenView.h"
#include "launch/GameLaunch.h"
#include "platform/engine/Application.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/web/WebTransfers.h"
#include "script/LuaManager.h"

namespace Tovela::Player {

namespace {

// This is the type that C++ lets a signal handler write. Nothing sets it back to 0.
volatile std::sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }

}  // namespace

// The text starts with a space because it is appended directly to the line of a limit. It is empty
// when the loading screen exists and showed no panel.
std::string WhyBootNotDone(const FirstScene& scene, const LoadingScreenView& view) {
    if (!scene.launch || !scene.launch->uiLoading)
        return " (the loading screen never came up: is the \"uiinit\" bundle in the package?)";
    if (view.panelsShown() > 0)
        return " (the loading screen's panel came up " + std::to_string(view.panelsShown()) + " time(s), last: \"" +
               view.lastPanelText() + "\")";
    return "";
}

int RunFrames(const PlayerOptions& options, const LoopHooks& hooks) {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    auto& rt = Engine::Runtime::Get();
    // Called only by the two limit endings, so the reason is worked out when it is needed.
    auto why = [&] { return hooks.whyNotDone ? hooks.whyNotDone() : std::string(); };
    // Errors counted before the loop starts do not end it; only a rise above this number does.
    int errorsSeen = LuaManager::uncaughtErrors();
    long long frames = 0;
    while (true) {
        // frames counts finished steps, so both hooks get 1 for the first frame.
        if (hooks.beforeFrame) hooks.beforeFrame(frames + 1);
        rt.Step();
        ++frames;
        if (hooks.afterFrame) hooks.afterFrame(frames);
        if (hooks.closed && hooks.closed()) {
            rt.SendApplicationFocus(false);
            rt.SendApplicationPause(true);
            rt.SendApplicationQuit();
            std::printf("tovela-player: the window was closed after %lld frames\n", frames);
            return kQuit;
        }
        if (Engine::Application::isQuitRequested()) {
            rt.SendApplicationQuit();
            std::printf("tovela-player: the scripts quit the app after %lld frames\n", frames);
            return Engine::Application::exitCode();
        }
        // When errors do not end the run, the count is still brought up to date and the limits
        // below are tested as usual.
        if (LuaManager::uncaughtErrors() > errorsSeen) {
            errorsSeen = LuaManager::uncaughtErrors();
            if (hooks.scriptErrorsEnd) {
                std::printf("tovela-player: stopped: a script error reached the host (see the error above)\n");
                return kScriptError;
            }
        }
        // A limit of 0 means none. With 100, the run ends after the hundredth step.
        if (options.frames > 0 && frames >= options.frames) {
            rt.SendApplicationQuit();
            std::printf("tovela-player: stopped: the limit of %d frames ran out before the scripts quit%s\n",
                        options.frames, why().c_str());
            return kLimit;
        }
        if (options.seconds > 0 && Engine::Time::unscaledTime() >= options.seconds) {
            rt.SendApplicationQuit();
            std::printf("tovela-player: stopped: the limit of %.1f s ran out before the scripts quit%s\n",
                        options.seconds, why().c_str());
            return kLimit;
        }
        // A signal that arrives during a step is noticed here, once that frame is complete.
        if (interrupted) {
            rt.SendApplicationQuit();
            std::printf("tovela-player: stopped: interrupted after %lld frames\n", frames);
            return kInterrupted;
        }
        // Output to a pipe or file is buffered in blocks, so without this its reader would see the
        // lines late.
        std::fflush(stdout);
        // Waits at most about 16.7 ms, then skips the normal pacing.
        if (hooks.idle && hooks.idle() && hooks.idleWait) {
            hooks.idleWait(1.0 / 60);
            continue;
        }
        rt.SleepUntilNextFrame();
        // A stepped run has no frame pacing: waiting briefly for the transfers in flight keeps a
        // frame budget from being spent while the server is still answering.
        if (options.stepped) Engine::WebTransfers::Get().WaitForActivity(2);
    }
}

}  // namespace Tovela::Player
