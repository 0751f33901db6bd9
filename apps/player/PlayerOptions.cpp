#include "PlayerOptions.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"

namespace Tovela::Player {

namespace fs = std::filesystem;

bool ParseOptions(int argc, char** argv, PlayerOptions& o, int& exitCode) {
    CLI::App app{"tovela-player: runs the client headless on a package and a writable directory"};
    app.add_option("--package-dir", o.packageDir, "package data directory (the shipped content)");
    app.add_option("--data-dir", o.dataDir, "writable data directory (the installed content)");
    app.add_option("--frames", o.frames, "stop after this many frames (0: no limit)");
    app.add_option("--seconds", o.seconds, "stop after this many seconds of frame time (0: no limit)");
    app.add_flag("--stepped", o.stepped, "stepped clock: every frame is 1/60 s, run as fast as possible");
    std::string screen;
    app.add_option("--screen", screen, "screen size WxH in pixels (default 1080x1920)");
    app.add_option("--platform", o.platform, "the platform played: Android, IPhonePlayer, WebGLPlayer");
    app.add_option("--log-level", o.logLevel, "info, warning or error")->check(CLI::IsMember({"info", "warning", "error"}));
    app.add_flag("--fresh", o.fresh, "empty the writable directory first");
    app.add_option("--auto-confirm", o.autoConfirmSeconds,
                   "seconds before the loading screen's panel is confirmed for you (negative: never)");
    app.add_option("--scripts", o.scriptsDir, "development mode: run loose scripts from this folder");
    app.add_option("--main", o.mainModule, "development mode: the module whose Start is called");
    app.add_flag("--events", o.printEvents, "print the services' journal of the writable directory and exit");
    app.add_flag("--push-listen", o.pushListen, "receive push messages from tovela-push on a socket in the writable directory");
    app.add_option("--page-url", o.pageUrl, "a browser build's page address, whose query parameters are handed over at start");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = app.exit(e);
        return false;
    }
    if (!screen.empty()) {
        int w = 0, h = 0;
        if (std::sscanf(screen.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
            std::fprintf(stderr, "tovela-player: --screen wants WxH, got '%s'\n", screen.c_str());
            exitCode = 2;
            return false;
        }
        o.screenWidth = w;
        o.screenHeight = h;
    }
    return true;
}

Engine::LogLevel LogLevelOf(const std::string& name) {
    return name == "error" ? Engine::LogLevel::Error : name == "warning" ? Engine::LogLevel::Warning : Engine::LogLevel::Info;
}

bool ApplyOptions(const PlayerOptions& o) {
    Engine::Log::ClearSinks();
    Engine::Log::AddSink(std::make_shared<Engine::TerminalSink>(LogLevelOf(o.logLevel)));

    Engine::RuntimePlatform platform;
    if (!Engine::ParseRuntimePlatform(o.platform, platform)) {
        std::fprintf(stderr, "tovela-player: unknown platform '%s'\n", o.platform.c_str());
        return false;
    }
    Engine::Application::SetPlatform(platform);

    std::error_code ec;
    fs::path data = fs::absolute(o.dataDir, ec);
    if (o.fresh) fs::remove_all(data, ec);
    fs::create_directories(data, ec);
    if (ec || !fs::is_directory(data)) {
        std::fprintf(stderr, "tovela-player: cannot use the writable directory %s: %s\n", data.c_str(),
                     ec.message().c_str());
        return false;
    }
    // A directory that exists but refuses files would only show up later as failed copies and
    // downloads behind the error panel; say so now.
    {
        fs::path probe = data / ".tovela-write-probe";
        FILE* f = std::fopen(probe.c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "tovela-player: cannot write to the writable directory %s\n", data.c_str());
            return false;
        }
        std::fclose(f);
        fs::remove(probe, ec);
    }
    Engine::Application::SetPersistentDataPath(data.string());
    Engine::Application::SetTemporaryCachePath((data / ".cache").string());
    if (o.scriptsDir.empty()) {
        fs::path package = fs::absolute(o.packageDir, ec);
        if (!fs::is_directory(package)) {
            std::fprintf(stderr, "tovela-player: the package directory %s does not exist\n", package.c_str());
            return false;
        }
        if (fs::directory_iterator(package, ec); ec) {
            std::fprintf(stderr, "tovela-player: cannot read the package directory %s: %s\n", package.c_str(),
                         ec.message().c_str());
            return false;
        }
        Engine::Application::SetStreamingAssetsPath(package.string());
        Engine::Application::SetDataPath(package.parent_path().string());
    }
    Engine::Screen::SetResolution(o.screenWidth, o.screenHeight);
    auto& rt = Engine::Runtime::Get();
    if (o.stepped) rt.UseSteppedClock(1.0 / 60.0);
    else rt.UseRealClock();
    return true;
}

}  // namespace Tovela::Player
