// Development mode (`tovela-player --dev SRC`): the game as it boots on a phone, from a content
// source tree that is being edited.
//
// The tree is built by the content build's own code (the same rules and the same messages as
// `tovela-pack build`) into a package in the cache, incrementally: bundles and files whose
// sources did not change are taken over from the previous build. The client then boots on that
// package in package-only mode (the configuration's "gameParam" is "dev", so no server is asked
// and `GameMain.Start` receives "dev"), with its scripts read straight from SRC/lua.
//
// Every saved change under SRC rebuilds what changed and restarts the game as `Restar` does:
// the scripts' objects go, the script host and the bundles are reset, the changed files are
// installed from the package and `GameMain.Start` runs again. A build that fails prints its
// errors and the game keeps running as it was until the next save; a script error is shown and
// the game waits the same way.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "FirstScene.h"
#include "PlayerOptions.h"
#include "PlayerTerminal.h"
#include "SourceWatcher.h"

namespace Tovela::Player {

class LoadingScreenView;

class DevSession {
public:
    explicit DevSession(const PlayerOptions& options);
    ~DevSession();

    // Builds the tree once and starts watching it; false (with a line printed) only when the
    // tree cannot be watched. A failed first build is not a failure: the session waits.
    bool Begin();
    // Called before every frame: rebuilds once the tree has settled after a change, then boots
    // or restarts. Never blocks for long.
    void BeforeFrame();
    // Called after every frame.
    void AfterFrame();
    // What the run was still waiting for, for the line printed when a limit runs out.
    std::string WhyNotDone() const;
    // Blocks until the tree changes or `seconds` pass; the frame loop's pause while nothing is
    // booted.
    bool idle() const { return !scene_; }
    void WaitForChange(double seconds) const;

private:
    bool Build();
    void Boot();
    void Restart();
    void Say(const std::string& line) const;

    const PlayerOptions& options_;
    std::string source_, package_;
    SourceWatcher watcher_;
    std::optional<FirstScene> scene_;
    // Shared by the views of successive boots and the log sink, which may outlive a view.
    std::shared_ptr<PlayerTerminal> terminal_;
    std::unique_ptr<LoadingScreenView> view_;
    std::set<std::string> warningsShown_;
    bool buildBroken_ = false;
    bool pendingRestart_ = false;
    int errorsSeen_ = 0;
    int restarts_ = 0;
};

}  // namespace Tovela::Player
