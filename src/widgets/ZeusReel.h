// One reel of a Zeus board: its cells in order (index 0 at the bottom when the creator built
// it). On its first frame it hands its creator to every cell of `list`.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "widgets/ZeusSymbol.h"

namespace Tovela {

class ZeusReelCreator;

class ZeusReel : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) {
        b.Field("creator", &ZeusReel::creator).Field("list", &ZeusReel::list);
    }

    Engine::Ref<ZeusReelCreator> creator;
    std::vector<Engine::Ref<ZeusSymbol>> list;

    void Start() override;
};

}  // namespace Tovela
