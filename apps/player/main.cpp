// tovela-player: the headless client. It sets up the engine from the command line, loads the
// first scene and runs the frame loop until the scripts quit the app (exit 0), a script error
// reaches the host (exit 1), or a frame or time limit runs out (exit 3), each ending with a
// one-line reason; a set-up it cannot run exits 2 at once. Development mode (--dev SRC) builds
// and runs a content source tree and restarts it on every change; the loose-scripts mode
// (--scripts DIR) runs scripts without content.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "DevSession.h"
#include "FirstScene.h"
#include "FrameLoop.h"
#include "InputScript.h"
#include "LoadingScreenView.h"
#include "PlayerOptions.h"
#include "PlayerPictures.h"
#include "PlayerServices.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/WavFileOutput.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "script/ScriptApi.h"
#include "script/ScriptDevRunner.h"

using namespace Tovela;
using namespace Tovela::Player;

namespace {

int RunBoot(const PlayerOptions& options, LoopHooks hooks, PlayerPictures& pictures) {
    FirstScene scene = FirstScene::Load();
    auto terminal = std::make_shared<PlayerTerminal>(isatty(STDOUT_FILENO) != 0);
    LoadingScreenView view(scene.launch, options.autoConfirmSeconds, terminal);
    pictures.WatchDownload([&] { return view.downloading(); });
    UseTerminalBelowTheBar(terminal, LogLevelOf(options.logLevel));
    hooks.whyNotDone = [&] { return WhyBootNotDone(scene, view); };
    int code = RunFrames(options, hooks);
    view.BreakBarLine();
    pictures.WatchDownload(nullptr);
    Engine::Log::ClearSinks();
    return code;
}

int RunDevelopment(const PlayerOptions& options, LoopHooks hooks) {
    DevSession session(options);
    if (!session.Begin()) return kBadSetup;
    auto input = hooks.beforeFrame;
    hooks.beforeFrame = [&, input](long long frame) {
        session.BeforeFrame();
        if (input) input(frame);
    };
    auto after = hooks.afterFrame;
    hooks.afterFrame = [&, after](long long frame) {
        session.AfterFrame();
        if (after) after(frame);
    };
    hooks.whyNotDone = [&] { return session.WhyNotDone(); };
    hooks.scriptErrorsEnd = false;
    hooks.idle = [&] { return session.idle(); };
    hooks.idleWait = [&](double seconds) { session.WaitForChange(seconds); };
    int code = RunFrames(options, hooks);
    Engine::Log::ClearSinks();
    return code;
}

int RunLooseScripts(const PlayerOptions& options, LoopHooks hooks) {
    ScriptDevRunner::Options o;
    o.scriptsDir = options.scriptsDir;
    o.mainModule = options.mainModule;
    ScriptDevRunner runner(o);
    if (auto failed = runner.Start()) {
        std::printf("tovela-player: stopped: %s\n", runner.reason().c_str());
        return *failed;
    }
    return RunFrames(options, hooks);
}

}  // namespace

int main(int argc, char** argv) {
    PlayerOptions options;
    int exitCode = 0;
    if (!ParseOptions(argc, argv, options, exitCode)) return exitCode;
    if (options.printEvents) return PrintEvents(WritableDirectoryOf(options));
    // The input script is part of the set-up: a broken one is refused before anything is made.
    std::optional<InputScript> input;
    if (!options.inputFile.empty()) {
        auto loaded = InputScript::Load(options.inputFile);
        if (!loaded) {
            std::fprintf(stderr, "tovela-player: --input %s\n", loaded.error().c_str());
            return kBadSetup;
        }
        input = std::move(loaded).value();
    }
    // The window is part of the set-up too: without a display the run is refused before the
    // writable directory is touched.
    PlayerPictures pictures(options);
    if (!pictures.OpenWindow()) return kBadSetup;
    if (!ApplyOptions(options)) return kBadSetup;

    // Every type scripts and stored content name, before the first bundle is opened.
    ScriptApi::RegisterAll();
    if (!StartServices(options)) return kBadSetup;
    // The sound file is the last thing the set-up makes, so a refused set-up leaves none.
    std::shared_ptr<Engine::WavFileOutput> sound;
    if (!options.audioOut.empty()) {
        auto created = Engine::WavFileOutput::Create(options.audioOut);
        if (!created) {
            std::fprintf(stderr, "tovela-player: --audio-out %s\n", created.error().c_str());
            return kBadSetup;
        }
        sound = std::move(created).value();
        Engine::AudioMixer::Get().SetOutput(sound);
    } else if (auto device = pictures.WindowSound()) {
        Engine::AudioMixer::Get().SetOutput(device);
    }
    // An engine paces frames at its target frame rate from the first one; the boot sets the
    // same, and the other modes must not spin before it does.
    Engine::Application::SetTargetFrameRate(60);

    LoopHooks hooks;
    hooks.beforeFrame = [&](long long frame) {
        pictures.BeforeFrame();
        if (input) input->BeforeFrame(frame);
    };
    hooks.afterFrame = [&](long long frame) { pictures.AfterFrame(frame); };
    hooks.closed = [&] { return pictures.closed(); };
    int code;
    if (!options.devSource.empty()) code = RunDevelopment(options, hooks);
    else if (!options.scriptsDir.empty()) code = RunLooseScripts(options, hooks);
    else code = RunBoot(options, hooks, pictures);
    pictures.Finish();
    if (sound) {
        // Everything up to the last frame is mixed and the file completed before it is named.
        Engine::AudioMixer::Get().Shutdown();
        std::printf("tovela-player: wrote %.1f s of sound to %s\n",
                    static_cast<double>(sound->framesWritten()) / Engine::AudioMixer::kSampleRate, sound->path().c_str());
    }
    if (input && input->remaining() > 0)
        std::printf("tovela-player: input: %zu event(s) never ran; the first waited at %s\n", input->remaining(),
                    input->Waiting().c_str());
    // The scene (and with it the Lua environment, whose close reaches the binding layer's
    // registries) goes now, while every static it touches is still alive; left to the exit, it
    // would be destroyed after some of them.
    // The sound device goes before the window that opened it.
    if (options.window) {
        Engine::AudioMixer::Get().Shutdown();
        pictures.CloseWindow();
    }
    std::fflush(stdout);
    Engine::Runtime::Get().Reset();
    return code;
}
