// `tovela-pack init DIR`: a minimal content source tree that builds and boots as it is, so a game
// team starts from something that runs and changes one thing at a time:
//
//   config.json                       the launch configuration (remote update from 127.0.0.1:8000)
//   bundles/uiinit/uiinit.prefab.json the loading screen, with no pictures to ship
//   bundles/main/hello.txt            one bundle with one text asset
//   lua/Start/Lua/GameMain.lua        the main module: Start and OnApplicationQuit
#pragma once

#include <string>
#include <vector>

#include "util/Result.h"

namespace Tovela::Pack {

class Starter {
public:
    // Writes the tree into `dir`, which must be missing or empty; nothing is written otherwise.
    // Answers the files written, relative to `dir`.
    [[nodiscard]] static Result<std::vector<std::string>> Write(const std::string& dir);
};

}  // namespace Tovela::Pack
