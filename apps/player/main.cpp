// tovela-player: the headless client. It sets up the engine from the command line, builds the
// first scene and runs the frame loop until the scripts quit, a limit runs out, or a script
// error ends the run.
#include <cstdio>

#include "PlayerOptions.h"
#include "platform/engine/Application.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"

using namespace Tovela::Player;

int main(int argc, char** argv) {
    PlayerOptions options;
    int exitCode = 0;
    if (!ParseOptions(argc, argv, options, exitCode)) return exitCode;
    if (!ApplyOptions(options)) return 2;

    auto& rt = Engine::Runtime::Get();
    long long frames = 0;
    while (!Engine::Application::isQuitRequested()) {
        rt.Step();
        ++frames;
        if (options.frames > 0 && frames >= options.frames) {
            std::printf("tovela-player: stopped after %lld frames\n", frames);
            return 0;
        }
        if (options.seconds > 0 && Engine::Time::unscaledTime() >= options.seconds) {
            std::printf("tovela-player: stopped after %.1f s\n", options.seconds);
            return 0;
        }
        rt.SleepUntilNextFrame();
    }
    rt.SendApplicationQuit();
    return Engine::Application::exitCode();
}
