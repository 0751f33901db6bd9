// The player's outside-services options: --events prints the services' journal of a data
// directory, --push-listen opens the local push socket, --page-url hands a browser build's page
// address to the page-parameter receiver.
#pragma once

#include <string>

namespace Tovela::Player {

struct PlayerOptions;

// Prints the journal of `dataDir` (attribution events, then platform calls); the exit code.
int PrintEvents(const std::string& dataDir);

// Applies --page-url and --push-listen; false with a one-line reason printed.
bool StartServices(const PlayerOptions& options);

}  // namespace Tovela::Player
