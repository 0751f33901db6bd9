/*
 * Hands this reel's creator to the cells that are set.
 */
#include "widgets/ZeusReel.h"

#include "widgets/ZeusReelCreator.h"

namespace Tovela {

void ZeusReel::Start() {
    for (auto& symbol : list)
        if (symbol) symbol->creator = creator;
}

}  // namespace Tovela
