// The start of the player's loose-scripts mode: loose scripts from a folder on the engine with
// the whole script API, without bundles and without the update. It requires the main module and
// calls its `Start` (the module's returned table, or else the global table named after the
// module's last segment: "Start.Lua.GameMain" → GameMain). The frames that follow are the
// player's own loop, paced and ended as every run of the player is.
//
// Game teams use it to try scripts; the player's --scripts and --main flags drive it.
#pragma once

#include <optional>
#include <string>

namespace Tovela {

class ScriptDevRunner {
public:
    struct Options {
        std::string scriptsDir;
        std::string mainModule = "Start.Lua.GameMain";
        std::string startParam;  // the argument of Start
    };
    // Exit codes of the player.
    enum Exit { Quit = 0, ScriptError = 1, BadSetup = 2, Limit = 3 };

    explicit ScriptDevRunner(Options options) : options_(std::move(options)) {}
    // Nothing once Start has been called; otherwise the exit code, with `reason` set.
    std::optional<Exit> Start();
    // Why the start failed, one line.
    const std::string& reason() const { return reason_; }

private:
    Options options_;
    std::string reason_;
};

}  // namespace Tovela
