#include <cstdio>

#include "PlayerOptions.h"

namespace Tovela::Player {

int RunDevelopmentMode(const PlayerOptions& options) {
    std::fprintf(stderr, "tovela-player: development mode for %s is not available in this build\n",
                 options.scriptsDir.c_str());
    return 2;
}

}  // namespace Tovela::Player
