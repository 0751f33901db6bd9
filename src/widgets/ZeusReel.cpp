#include "widgets/ZeusReel.h"

#include "widgets/ZeusReelCreator.h"

namespace Tovela {

void ZeusReel::Reflect(Engine::TypeBuilder<ZeusReel>& b) {
    b.Field("creator", &ZeusReel::creator).Field("list", &ZeusReel::list);
}

void ZeusReel::Start() {
    for (auto& symbol : list)
        if (symbol) symbol->creator = creator;
}

}  // namespace Tovela
