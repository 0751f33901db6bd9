/*
 * Runs a script folder through ScriptDevRunner under the player's frame and time limits, prints
 * the frame count and the reason for the ending, and returns the runner's exit code.
 */
#include <cstdio>

#include "PlayerOptions.h"
#include "script/ScriptDevRunner.h"

namespace Tovela::Player {

int RunDevelopmentMode(const PlayerOptions& options) {
    ScriptDevRunner::Options o;
    o.scriptsDir = options.scriptsDir;
    o.mainModule = options.mainModule;
    o.maxFrames = options.frames;
    o.maxSeconds = options.seconds;
    ScriptDevRunner runner(o);
    int code = runner.Run();
    std::printf("tovela-player: development mode ended after %lld frames: %s\n", runner.frames(), runner.reason().c_str());
    return code;
}

}  // namespace Tovela::Player
