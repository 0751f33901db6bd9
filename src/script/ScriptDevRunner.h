// The development mode of the player: runs loose scripts from a folder on the engine with the
// whole script API, without bundles and without the update. It requires the main module, calls
// its `Start` (the module's returned table, or else the global table named after the module's
// last segment: "Start.Lua.GameMain" → GameMain), then runs frames until the scripts quit the
// app, a script error reaches the host, or a frame or time limit runs out.
//
// Game teams use it to develop scripts; the player's --scripts and --main flags drive it.
#pragma once

#include <string>

namespace Tovela {

class ScriptDevRunner {
public:
    struct Options {
        std::string scriptsDir;
        std::string mainModule;
        int maxFrames = 0;       // 0: no limit
        double maxSeconds = 0;   // 0: no limit (scaled by nothing: real seconds on the real clock)
        std::string startParam;  // the argument of Start
        bool realClock = true;   // false: the stepped clock (tests)
    };
    // Exit codes of the player.
    enum Exit { Quit = 0, ScriptError = 1, BadSetup = 2, Limit = 3 };

    explicit ScriptDevRunner(Options options) : options_(std::move(options)) {}
    int Run();
    // Why the run ended, one line.
    const std::string& reason() const { return reason_; }
    long long frames() const { return frames_; }

private:
    Options options_;
    std::string reason_;
    long long frames_ = 0;
};

}  // namespace Tovela
