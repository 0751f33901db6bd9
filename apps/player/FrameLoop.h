// The player's one frame loop, shared by every mode: frames paced at the target frame rate (or
// stepped as fast as the machine goes with --stepped), ended by the scripts quitting the app
// (exit with their code), a script error reaching the host (exit 1, except in development mode,
// which shows it and goes on), a frame or time limit (exit 3) or an interrupt (exit 130). Every
// ending but a script error sends the application-quit hooks first, as a closing app does, so
// `GameMain.OnApplicationQuit` runs. Each ending prints one line saying why.
#pragma once

#include <functional>
#include <string>

#include "PlayerOptions.h"

namespace Tovela::Player {

struct FirstScene;
class LoadingScreenView;

struct LoopHooks {
    std::function<void(long long frame)> beforeFrame;  // frame: the 1-based number of the coming frame
    std::function<void(long long frame)> afterFrame;    // frame: the number of the frame just run
    // True once the preview window was closed: the app is sent away as the home button sends it
    // (focus lost, paused) and quits, exit 0.
    std::function<bool()> closed;
    std::function<std::string()> whyNotDone;           // appended to the line of a limit
    bool scriptErrorsEnd = true;
    // While true, frames wait on `idleWait` (seconds at most) instead of the frame pacing.
    std::function<bool()> idle;
    std::function<void(double)> idleWait;
};

enum ExitCode { kQuit = 0, kScriptError = 1, kBadSetup = 2, kLimit = 3, kInterrupted = 130 };

int RunFrames(const PlayerOptions& options, const LoopHooks& hooks);

// What a boot that ran out of time was waiting for, so its last line says why it never got there.
std::string WhyBootNotDone(const FirstScene& scene, const LoadingScreenView& view);

}  // namespace Tovela::Player
