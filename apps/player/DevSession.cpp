#include "DevSession.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "ContentSource.h"
#include "FrameLoop.h"
#include "LoadingScreenView.h"
#include "PackageBuilder.h"
#include "ProgressBar.h"
#include "launch/GameLaunch.h"
#include "launch/UpdateManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "script/LuaManager.h"

namespace Tovela::Player {

namespace fs = std::filesystem;

namespace {

// What the scripts made since the boot: every root object of the loaded scenes that the first
// scene did not bring, and every child of the launcher besides the update manager and the
// loading screen. Objects kept across scene loads stay, as they do through a real restart.
void DestroyScriptObjects(const FirstScene& scene) {
    std::vector<Engine::GameObject*> doomed;
    for (int i = 0; i < Engine::SceneManager::sceneCount(); ++i) {
        Engine::Scene* s = Engine::SceneManager::GetSceneAt(i);
        if (!s) continue;
        for (Engine::GameObject* root : s->GetRootGameObjects())
            if (root != scene.root && root != scene.reporter && root != scene.eventSystem) doomed.push_back(root);
    }
    if (scene.root && scene.launch) {
        Engine::GameObject* loading = scene.launch->uiLoading ? scene.launch->uiLoading->gameObject() : nullptr;
        Engine::GameObject* manager = scene.manager ? scene.manager->gameObject() : nullptr;
        Engine::Transform* t = scene.root->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            Engine::GameObject* child = t->GetChild(i)->gameObject();
            if (child != loading && child != manager) doomed.push_back(child);
        }
    }
    for (Engine::GameObject* go : doomed) Engine::Object::DestroyImmediate(go);
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

DevSession::DevSession(const PlayerOptions& options)
    : options_(options),
      terminal_(std::make_shared<PlayerTerminal>(isatty(STDOUT_FILENO) != 0)),
      errorsSeen_(LuaManager::uncaughtErrors()) {
    std::error_code ec;
    source_ = fs::weakly_canonical(options.devSource, ec).string();
    package_ = (fs::path(options.cacheDir) / "package").string();
}

DevSession::~DevSession() = default;

void DevSession::Say(const std::string& line) const {
    terminal_->Line("tovela-player: dev: " + line);
}

bool DevSession::Begin() {
    if (Status s = watcher_.Start(source_); !s) {
        terminal_->Line("tovela-player: " + s.error(), true);
        return false;
    }
    // Scripts come from the tree itself, so a script edit needs no bundle to reach the game.
    LuaManager::looseScriptsFolder = source_ + "/lua";
    Say("building " + source_ + " into " + package_);
    if (Build()) Boot();
    Say("watching " + source_ + " for changes (Ctrl-C stops)");
    return true;
}

bool DevSession::Build() {
    auto started = std::chrono::steady_clock::now();
    Pack::Diagnostics d;
    Pack::ContentSource::Options scan;
    scan.gameParam = "dev";
    auto plan = Pack::ContentSource::Scan(source_, scan, d);
    Pack::ProgressBar bar(Pack::ProgressBar::Mode::Never);
    Pack::BuildOptions build;
    build.progress = &bar;
    build.incremental = true;
    Pack::BuildSummary summary;
    bool ok = plan && Pack::PackageBuilder::Build(*plan, package_, build, d, &summary);
    // Warnings once each: they stand until the tree changes, and a rebuild need not repeat them.
    for (const auto& w : d.warnings)
        if (warningsShown_.insert(w).second) terminal_->Line("tovela-player: dev: warning: " + w);
    for (const auto& e : d.errors) terminal_->Line("tovela-player: dev: error: " + e);
    buildBroken_ = !ok;
    if (!ok) {
        Say("the build failed; the game waits for the next save");
        return false;
    }
    char line[160];
    std::snprintf(line, sizeof line, "built in %.0f ms: %zu bundles and files made, %zu unchanged, %zu package files changed",
                  Milliseconds(started), summary.rebuilt, summary.reused, summary.changed.size());
    Say(line);
    return true;
}

void DevSession::Boot() {
    scene_ = FirstScene::Load();
    view_ = std::make_unique<LoadingScreenView>(scene_->launch, options_.autoConfirmSeconds, terminal_);
    UseTerminalBelowTheBar(terminal_, LogLevelOf(options_.logLevel));
}

void DevSession::Restart() {
    ++restarts_;
    DestroyScriptObjects(*scene_);
    scene_->launch->StartTask(scene_->launch->Restar());
}

void DevSession::BeforeFrame() {
    std::vector<std::string> changed = watcher_.Poll();
    if (!changed.empty()) {
        std::string what = changed.front() + (changed.size() > 1 ? " and " + std::to_string(changed.size() - 1) + " more" : "");
        Say(what + " changed: rebuilding");
        if (Build()) {
            if (!scene_) Boot();
            else pendingRestart_ = true;
        }
    }
    // A restart waits for the boot (or the previous restart) to reach the scripts, so that two
    // boots never run at once.
    if (pendingRestart_ && scene_ && LuaManager::HasInstance() && LuaManager::Instance()->GetLuaEnv()) {
        pendingRestart_ = false;
        Say("restarting (scripts reset, GameMain.Start again)");
        Restart();
    }
}

void DevSession::AfterFrame() {
    if (LuaManager::uncaughtErrors() > errorsSeen_) {
        errorsSeen_ = LuaManager::uncaughtErrors();
        Say("a script error reached the host (see above); the game waits for the next save");
    }
}

std::string DevSession::WhyNotDone() const {
    if (buildBroken_) return " (the last build failed: fix the error above and save)";
    if (!scene_ || !view_) return "";
    return WhyBootNotDone(*scene_, *view_);
}

void DevSession::WaitForChange(double seconds) const {
    watcher_.Wait(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
}

}  // namespace Tovela::Player
