// The grid builder and timing table of a Zeus board (ReelGridCreator has both). Every reel and
// cell it builds is given this creator.
#pragma once

#include "widgets/ReelGridCreator.h"
#include "widgets/ZeusReel.h"
#include "widgets/ZeusSymbol.h"

namespace Tovela {

class ZeusReelCreator : public ReelGridCreator<ZeusReelCreator, ZeusSymbol, ZeusReel> {
public:
    template <class B>
    static void Reflect(B& b) {
        GridFields(b, [](B&) {});
    }
};

}  // namespace Tovela
