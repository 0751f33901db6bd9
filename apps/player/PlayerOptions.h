// The headless player's command line, and the engine settings it implies.
#pragma once

#include <string>

#include "platform/engine/Log.h"

namespace Tovela::Player {

struct PlayerOptions {
    std::string packageDir = "package";
    std::string dataDir = "data";
    int frames = 0;        // 0: no frame limit
    double seconds = 0;    // 0: no time limit
    bool stepped = false;  // stepped clock (1/60 s per frame, as fast as the machine goes)
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::string platform = "Android";
    std::string logLevel = "info";
    bool fresh = false;
    // Seconds before the loading screen's panel is confirmed on the player's behalf (<0: never).
    double autoConfirmSeconds = 2.0;
    std::string scriptsDir;  // development mode: loose scripts, no bundles, no update
    std::string mainModule;
    // Outside services.
    bool printEvents = false;  // print the services' journal of the data directory and exit
    bool pushListen = false;   // open the local push socket in the data directory
    std::string pageUrl;       // a browser build's page address, handed over at start
};

// The log level named by --log-level.
Engine::LogLevel LogLevelOf(const std::string& name);

// Parses argv; on a usage error prints it and returns false with exitCode set.
bool ParseOptions(int argc, char** argv, PlayerOptions& out, int& exitCode);

// Development mode: runs `mainModule` from the loose scripts of `scriptsDir`.
int RunDevelopmentMode(const PlayerOptions& options);

// Applies paths, platform, screen and clock to the engine; false with a one-line reason printed.
bool ApplyOptions(const PlayerOptions& options);

}  // namespace Tovela::Player
