// The headless player's command line, and the engine settings it implies.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace Tovela::Player {

struct PlayerOptions {
    std::string packageDir = "package";
    std::string dataDir = "data";
    bool dataDirGiven = false;
    int frames = 0;        // 0: no frame limit
    double seconds = 0;    // 0: no time limit
    bool stepped = false;  // stepped clock (1/60 s per frame, as fast as the machine goes)
    int screenWidth = 1080;
    int screenHeight = 1920;
    // A phone or tablet behind the screen, which turns with the app's orientation: a built-in
    // profile (--device), or one shaped like --screen with the unsafe margins of --safe-area
    // (left, top, right, bottom pixels), held as --orientation says. None of the three: a plain
    // screen that never turns.
    std::string device;
    bool safeAreaGiven = false;
    int safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;
    std::string orientation;  // "portrait", "landscape" or "" (as the device or the screen is)
    std::string platform = "Android";
    std::string logLevel = "info";
    bool fresh = false;
    // Seconds before the loading screen's panel is confirmed on the player's behalf (<0: never).
    double autoConfirmSeconds = 2.0;
    std::string inputFile;   // headless input events (InputScript)
    std::string audioOut;    // a WAV file that receives the mixed sound of the run
    // Loose-scripts mode: scripts from a folder, no bundles, no update.
    std::string scriptsDir;
    std::string mainModule = "Start.Lua.GameMain";
    // Development mode: the content source tree, built into `cacheDir`.
    std::string devSource;
    std::string cacheDir;
    // Outside services.
    bool printEvents = false;  // print the services' journal of the data directory and exit
    bool pushListen = false;   // open the local push socket in the data directory
    std::string pageUrl;       // a browser build's page address, handed over at start
    // Pictures of the screen.
    struct ScreenshotAt {
        long long frame = 0;    // 1-based, after the frame has run
        bool download = false;  // instead: the first frame of the boot's download under way
        std::string path;
    };
    std::vector<ScreenshotAt> screenshotsAt;
    int screenshotEvery = 0;  // 0: none
    std::string screenshotDir;
    bool window = false;      // the desktop preview window (real clock only)
};

// The log level named by --log-level.
Engine::LogLevel LogLevelOf(const std::string& name);

// Parses argv; on a usage error prints it and returns false with exitCode set.
bool ParseOptions(int argc, char** argv, PlayerOptions& out, int& exitCode);

// The writable directory a run with these options uses: --data-dir, except in development mode
// without --data-dir, where it is the "data" folder of the cache (--cache, or the default cache
// of the source tree). --events reads the journal from the same place the run wrote it.
std::string WritableDirectoryOf(const PlayerOptions& options);

// Sets the screen (and the device behind it, when one is asked for) from the options.
void ApplyScreen(const PlayerOptions& options);

// Checks what can be checked without changing anything (the platform, the package folder and its
// loading screen, the development source), then applies paths, platform, screen and clock to the
// engine and creates the writable directory. False with a one-line reason printed; a refused
// set-up leaves the disk as it was.
bool ApplyOptions(PlayerOptions& options);

}  // namespace Tovela::Player
