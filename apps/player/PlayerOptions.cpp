/*
 * Turns the command line into a PlayerOptions and then makes the engine and the disk match it.
 * ParseOptions comes first and only fills the struct, refusing malformed values; ApplyOptions
 * reads that struct, checks the folders it names, prepares the writable directory and sets the
 * engine's paths, platform, screen and clock. In development mode both the package and the
 * writable directory are derived from a cache folder, which ApplyOptions writes back into the
 * options. A refusal is one line on stderr and a false return.
 */
#include "PlayerOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundle/AssetBundle.h"
#include "platform/engine/Application.h"
#include "platform/engine/DeviceScreen.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "util/ContentPlatform.h"
#include "util/Md5.h"

namespace Tovela::Player {

namespace fs = std::filesystem;

namespace {

// Returns false so that a caller can print the reason and leave in one statement.
bool Refuse(const std::string& line) {
    std::fprintf(stderr, "tovela-player: %s\n", line.c_str());
    return false;
}

constexpr const char* kLoadingScreen = "uiinit";

// Why the boot could not put up its loading screen from this package (and this writable
// directory, whose installed copy wins), or "" when it can.
std::string LoadingScreenProblem(const fs::path& package, const fs::path& data, bool dataCounts) {
    std::error_code ec;
    // The copy in the writable directory is considered only when dataCounts is set. With --fresh
    // that directory is about to be emptied, so the package has to bring the loading screen
    // itself.
    fs::path bundlePath = dataCounts && fs::is_regular_file(data / kLoadingScreen, ec) ? data / kLoadingScreen
                                                                                       : package / kLoadingScreen;
    const std::string help = " (the loading screen: the bundle \"uiinit\" with the template \"uiinit\"; "
                             "docs/getting-started.md shows one, `tovela-pack init` writes one)";
    if (!fs::is_regular_file(bundlePath, ec))
        return "the package has no loading screen: " + bundlePath.string() + " does not exist" + help;
    Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromFile(bundlePath.string());
    if (!bundle) return "the loading screen bundle " + bundlePath.string() + " cannot be opened" + help;
    bool found = bundle->index().Find(kLoadingScreen, Engine::AssetKind::GameObject) != nullptr;
    // The bundle was opened just for this lookup, so it is released before the result is judged,
    // on success and failure alike.
    bundle->Unload(false);
    if (!found) return "the loading screen bundle " + bundlePath.string() + " holds no template \"uiinit\"" + help;
    return "";
}

// Development builds of one source tree share a cache folder named after it.
std::string DefaultCacheDir(const std::string& source) {
    // The base is XDG_CACHE_HOME, else .cache under HOME, else the system's temporary folder; a
    // variable that is set but empty counts as unset. The folder name joins the tree's own name
    // with eight digits of the MD5 of its full path, so /a/game and /b/game get separate caches
    // while one tree finds the same cache on every run.
    std::error_code ec;
    fs::path abs = fs::weakly_canonical(source, ec);
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = xdg && *xdg ? fs::path(xdg) : home && *home ? fs::path(home) / ".cache" : fs::temp_directory_path(ec);
    std::string tag = Md5::OfBytes(abs.string()).value_or("00000000").substr(0, 8);
    return (base / "tovela-player" / "dev" / (abs.filename().string() + "-" + tag)).string();
}

// Creates `dir` and the folders above it that are missing; on failure removes what it created.
bool CreateDirectory(const fs::path& dir, std::string& why) {
    std::error_code ec;
    fs::path first;  // the outermost folder this call creates
    // Walks upwards until it meets something that exists. For /a/b/c with only /a present, first
    // becomes /a/b/c and then /a/b, and the loop ends at /a. The check against the parent ends the
    // walk at a root, which is its own parent.
    for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        first = p;
        if (p == p.parent_path()) break;
    }
    fs::create_directories(dir, ec);
    if (!ec && fs::is_directory(dir, ec)) return true;
    why = ec ? ec.message() : "not a folder";
    // first is empty when dir was already there, so nothing that existed before the call is
    // removed.
    if (!first.empty()) fs::remove_all(first, ec);
    return false;
}

}  // namespace

// Declares the options, lets CLI11 parse them, then takes apart the values that have a format of
// their own: the pictures, the screen size and the margins. Values land in o as they are read, so
// after a false return o may be partly filled and only exitCode counts.
bool ParseOptions(int argc, char** argv, PlayerOptions& o, int& exitCode) {
    CLI::App app{"tovela-player: runs the client headless on a package and a writable directory"};
    app.add_option("--package-dir", o.packageDir, "package data directory (the shipped content)");
    auto* data = app.add_option("--data-dir", o.dataDir, "writable data directory (the installed content)");
    app.add_option("--frames", o.frames, "stop after this many frames (0: no limit)");
    app.add_option("--seconds", o.seconds, "stop after this many seconds of frame time (0: no limit)");
    app.add_flag("--stepped", o.stepped, "stepped clock: every frame is 1/60 s, run as fast as possible");
    std::string screen;
    auto* screenOpt = app.add_option("--screen", screen, "screen size WxH in pixels (default 1080x1920)");
    std::vector<std::string> deviceNames;
    std::string deviceHelp = "a built-in device whose screen turns with the app:";
    // The help text and the accepted names both come from the built-in list, so a profile added
    // there appears here without further work.
    for (const auto& d : Engine::DeviceScreen::BuiltIn()) {
        deviceNames.push_back(d.name);
        deviceHelp += "\n  " + d.name + ": " + d.description;
    }
    auto* deviceOpt = app.add_option("--device", o.device, deviceHelp)->check(CLI::IsMember(deviceNames));
    std::string safeArea;
    auto* safeOpt = app.add_option("--safe-area", safeArea,
                                   "unsafe margins LEFT,TOP,RIGHT,BOTTOM in pixels of the --screen as given (a notch, "
                                   "a home indicator); the screen then turns with the app");
    app.add_option("--orientation", o.orientation, "how the device is held at start: portrait or landscape")
        ->check(CLI::IsMember({"portrait", "landscape"}));
    // A built-in device brings its own size and margins, so it cannot be combined with options
    // that set either.
    deviceOpt->excludes(screenOpt);
    deviceOpt->excludes(safeOpt);
    app.add_option("--platform", o.platform, "the platform folder played: " + ContentPlatform::FolderList());
    app.add_option("--log-level", o.logLevel, "info, warning or error")->check(CLI::IsMember({"info", "warning", "error"}));
    app.add_flag("--fresh", o.fresh, "empty the writable directory first");
    app.add_option("--auto-confirm", o.autoConfirmSeconds,
                   "seconds before the loading screen's panel is confirmed for you (negative: never)");
    app.add_option("--input", o.inputFile, "input events to play (tap, drag, type); see docs/getting-started.md");
    app.add_option("--audio-out", o.audioOut, "write the sound of the run (what a phone would play) to this WAV file");
    auto* dev = app.add_option("--dev", o.devSource,
                               "development mode: build this content source tree, run it, rebuild and restart on "
                               "every change");
    app.add_option("--cache", o.cacheDir, "development mode: where the package and the writable directory live")
        ->needs(dev);
    auto* scripts = app.add_option("--scripts", o.scriptsDir, "loose-scripts mode: run scripts from this folder");
    app.add_option("--main", o.mainModule, "loose-scripts mode: the module whose Start is called "
                                           "(default Start.Lua.GameMain)")
        ->needs(scripts);
    dev->excludes(scripts);
    app.add_flag("--events", o.printEvents, "print the services' journal of the writable directory and exit");
    app.add_flag("--push-listen", o.pushListen, "receive push messages from tovela-push on a socket in the writable directory");
    app.add_option("--page-url", o.pageUrl, "a browser build's page address, whose query parameters are handed over at start");
    std::vector<std::string> shotsAt;
    app.add_option("--screenshot-at", shotsAt,
                   "FRAME:FILE.png: a picture of the screen once frame FRAME (the first is 1) has run; FRAME may be "
                   "the word download: the first frame the loading screen shows the boot's download under way; "
                   "repeatable")
        ->allow_extra_args(false);
    auto* every = app.add_option("--screenshot-every", o.screenshotEvery,
                                 "a picture of the screen every N frames, into --screenshot-dir")
                      ->check(CLI::PositiveNumber);
    auto* shotDir = app.add_option("--screenshot-dir", o.screenshotDir,
                                   "where --screenshot-every writes frame-NNNNNN.png");
    // The two options need each other: an interval without a folder, or a folder without an
    // interval, is a usage error.
    every->needs(shotDir);
    shotDir->needs(every);
    auto* window = app.add_flag("--window", o.window,
                                "show the screen in a desktop window (SDL) with mouse, touch, keyboard and sound; "
                                "closing it quits the app");
    // Stepped frames run as fast as they can, which is no use to someone watching and clicking, so
    // a window always has the real clock.
    window->excludes("--stepped");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help arrives here as well, since CLI11 throws for it. exit() prints the
        // help or the error and returns the matching code, so a false return can come with exit
        // code 0.
        exitCode = app.exit(e);
        return false;
    }
    // The field has a default, so its value cannot tell whether the user gave it.
    // WritableDirectoryOf needs to know, because a directory given explicitly wins over the one in
    // the cache.
    o.dataDirGiven = data->count() > 0;
    for (const std::string& shot : shotsAt) {
        size_t colon = shot.find(':');
        long long frame = 0;
        size_t used = 0;
        bool download = colon != std::string::npos && shot.compare(0, colon, "download") == 0;
        try {
            // used receives how many characters the number took, and the check below wants it to
            // reach the colon. "120:menu.png" gives frame 120 with used and colon both 3;
            // "12x:menu.png" stops at 2 and is refused. The split is at the first colon, so the
            // file name may contain more of them.
            if (colon != std::string::npos && !download) frame = std::stoll(shot.substr(0, colon), &used);
        } catch (const std::exception&) {
            // stoll throws when there is no number or it is too large; zero can match the colon
            // only at position 0, and there the frame is still 0 and is refused.
            used = 0;
        }
        if (colon == std::string::npos || (!download && (used != colon || frame <= 0)) || colon + 1 >= shot.size()) {
            std::fprintf(stderr,
                         "tovela-player: --screenshot-at wants FRAME:FILE.png with FRAME 1 or more (or the word "
                         "download), got '%s'\n",
                         shot.c_str());
            exitCode = 2;
            return false;
        }
        // For the word download the frame stays 0 and the flag says when to take the picture.
        o.screenshotsAt.push_back({frame, download, shot.substr(colon + 1)});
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
    // Comes after --screen has been read, because the margins are measured against the final size.
    // On the default 1080x1920 screen, 540,0,540,0 is refused since it leaves no width.
    if (!safeArea.empty()) {
        int l = -1, t = -1, r = -1, b = -1;
        char tail = 0;
        // The fifth conversion catches trailing text: "0,90,0,60" converts four values, while
        // "0,90,0,60px" converts five and fails the comparison.
        if (std::sscanf(safeArea.c_str(), "%d,%d,%d,%d%c", &l, &t, &r, &b, &tail) != 4 || l < 0 || t < 0 || r < 0 || b < 0 ||
            l + r >= o.screenWidth || t + b >= o.screenHeight) {
            std::fprintf(stderr,
                         "tovela-player: --safe-area wants LEFT,TOP,RIGHT,BOTTOM pixels that leave part of the %dx%d "
                         "screen, got '%s'\n",
                         o.screenWidth, o.screenHeight, safeArea.c_str());
            exitCode = 2;
            return false;
        }
        o.safeAreaGiven = true;
        o.safeLeft = l;
        o.safeTop = t;
        o.safeRight = r;
        o.safeBottom = b;
    }
    return true;
}

// A plain screen needs only its resolution. A device, margins or an orientation puts a
// DeviceProfile behind it, either the built-in one or one shaped from the screen and margins.
void ApplyScreen(const PlayerOptions& o) {
    Engine::Screen::SetResolution(o.screenWidth, o.screenHeight);
    if (o.device.empty() && !o.safeAreaGiven && o.orientation.empty()) return;
    const Engine::DeviceProfile* builtIn = o.device.empty() ? nullptr : Engine::DeviceScreen::Find(o.device);
    Engine::DeviceProfile device =
        builtIn ? *builtIn
                : Engine::DeviceScreen::FromScreen(o.screenWidth, o.screenHeight, o.safeLeft, o.safeTop, o.safeRight, o.safeBottom);
    // The starting side when --orientation is absent: upright for a built-in device, and whatever
    // suits the width and height for a shaped one. The two lines below override it.
    Engine::ScreenOrientation facing = builtIn ? Engine::ScreenOrientation::Portrait
                                               : Engine::DeviceScreen::NaturalFacing(o.screenWidth, o.screenHeight);
    if (o.orientation == "portrait") facing = Engine::ScreenOrientation::Portrait;
    if (o.orientation == "landscape") facing = Engine::ScreenOrientation::LandscapeLeft;
    Engine::DeviceScreen::Use(device, facing);
}

Engine::LogLevel LogLevelOf(const std::string& name) {
    return name == "error" ? Engine::LogLevel::Error : name == "warning" ? Engine::LogLevel::Warning : Engine::LogLevel::Info;
}

std::string WritableDirectoryOf(const PlayerOptions& o) {
    std::error_code ec;
    // Outside development mode, or when --data-dir was given, the option's own value is used, made
    // absolute so that it no longer depends on the working directory.
    if (o.devSource.empty() || o.dataDirGiven) return fs::absolute(o.dataDir, ec).lexically_normal().string();
    const std::string cache = o.cacheDir.empty() ? DefaultCacheDir(o.devSource) : o.cacheDir;
    return (fs::absolute(cache, ec).lexically_normal() / "data").string();
}

// The order matters: first the checks, then emptying and creating the writable directory, and the
// engine's settings last, once the directory is known to take files. The log sinks are the
// exception and are replaced at the very start, so that the chosen level already holds during the
// checks.
bool ApplyOptions(PlayerOptions& o) {
    Engine::Log::ClearSinks();
    Engine::Log::AddSink(std::make_shared<Engine::TerminalSink>(LogLevelOf(o.logLevel)));

    // Everything that can refuse the set-up is checked before anything is created.
    auto platform = ContentPlatform::PlatformOf(o.platform);
    if (!platform) return Refuse("unknown platform '" + o.platform + "' (one of " + ContentPlatform::FolderList() + ")");
    std::error_code ec;
    if (!o.inputFile.empty() && !fs::is_regular_file(o.inputFile, ec))
        return Refuse("the input file " + fs::absolute(o.inputFile, ec).string() + " does not exist");
    fs::path data = fs::absolute(o.dataDir, ec).lexically_normal();
    fs::path package;
    if (!o.devSource.empty()) {
        if (!fs::is_directory(o.devSource, ec))
            return Refuse("the content source tree " + fs::absolute(o.devSource, ec).string() + " does not exist");
    } else if (o.scriptsDir.empty()) {
        package = fs::absolute(o.packageDir, ec).lexically_normal();
        if (!fs::is_directory(package, ec)) return Refuse("the package directory " + package.string() + " does not exist");
        // A folder can exist and still not be listable. Constructing the iterator tries to open it
        // and leaves the reason in ec.
        if (fs::directory_iterator(package, ec); ec)
            return Refuse("cannot read the package directory " + package.string() + ": " + ec.message());
        // The loading screen is checked only for a packaged run; development mode and loose
        // scripts do not pass through here.
        if (std::string why = LoadingScreenProblem(package, data, !o.fresh); !why.empty()) return Refuse(why);
    } else if (!fs::is_directory(o.scriptsDir, ec)) {
        return Refuse("the scripts folder " + fs::absolute(o.scriptsDir, ec).string() + " does not exist");
    }
    // Development mode builds its package into its cache and keeps its writable directory there
    // unless told otherwise.
    if (!o.devSource.empty()) {
        // Stored back into the options, so that later readers of cacheDir see the folder really
        // used.
        if (o.cacheDir.empty()) o.cacheDir = DefaultCacheDir(o.devSource);
        fs::path cache = fs::absolute(o.cacheDir, ec).lexically_normal();
        fs::path source = fs::weakly_canonical(o.devSource, ec);
        // Compares folder by folder, not letter by letter. With the source /w/game, the cache
        // /w/game/out uses up the whole source path and is refused, as is /w/game itself;
        // /w/game-out differs at the second folder and is accepted.
        auto [s, c] = std::mismatch(source.begin(), source.end(), cache.begin(), cache.end());
        if (s == source.end()) return Refuse("the cache " + cache.string() + " lies inside the content source tree; "
                                             "choose one beside it (--cache)");
        o.cacheDir = cache.string();
        package = cache / "package";
        // cacheDir is settled by now, so this gives the data folder inside it, or the --data-dir
        // value when there was one.
        data = WritableDirectoryOf(o);
    }

    // Removes the directory itself along with its contents; CreateDirectory just below makes it
    // again.
    if (o.fresh) fs::remove_all(data, ec);
    std::string why;
    if (!CreateDirectory(data, why)) return Refuse("cannot use the writable directory " + data.string() + ": " + why);
    // A directory that exists but refuses files would only show up later as failed copies and
    // downloads behind the error panel; say so now.
    {
        // Creating a file is the test here, because the directory's existence says nothing about
        // write permission. The probe is deleted at once.
        fs::path probe = data / ".tovela-write-probe";
        FILE* f = std::fopen(probe.c_str(), "wb");
        if (!f) return Refuse("cannot write to the writable directory " + data.string());
        std::fclose(f);
        fs::remove(probe, ec);
    }
    Engine::Application::SetPlatform(*platform);
    Engine::Application::SetPersistentDataPath(data.string());
    Engine::Application::SetTemporaryCachePath((data / ".cache").string());
    // package is still empty in loose-scripts mode, and then the engine's package paths are left
    // as they are.
    if (!package.empty()) {
        Engine::Application::SetStreamingAssetsPath(package.string());
        Engine::Application::SetDataPath(package.parent_path().string());
    }
    ApplyScreen(o);
    auto& rt = Engine::Runtime::Get();
    // Each stepped frame advances time by 1/60 s whatever it really took, so 600 frames are always
    // ten seconds of game time.
    if (o.stepped) rt.UseSteppedClock(1.0 / 60.0);
    else rt.UseRealClock();
    return true;
}

}  // namespace Tovela::Player
