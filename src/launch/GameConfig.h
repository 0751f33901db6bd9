// Which game-server network the build talks to. Kept for the scripts; no native code reads it.
#pragma once

#include <cstdint>

#include "util/MonoSingleton.h"

namespace Tovela {

enum class GameIpType : int32_t {
    NeiWang1 = 1,
    NeiWang2 = 2,
    WaiWang = 3,
};

class GameConfig : public MonoSingleton<GameConfig> {
public:
    int32_t GetIpType() const { return static_cast<int32_t>(ipType); }

    GameIpType ipType = GameIpType::NeiWang1;

    static void Reflect(Engine::TypeBuilder<GameConfig>& b) { b.Field("ipType", &GameConfig::ipType); }
};

}  // namespace Tovela
