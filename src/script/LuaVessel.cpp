/*
 * Fills a script's table by walking two parallel lists; a repeated name keeps its last value.
 */
#include "script/LuaVessel.h"

#include "platform/lua/LuaStack.h"

namespace Tovela {

void LuaVessel::Inject(const Engine::LuaTable& vessel) const {
    if (!vessel.valid()) return;
    for (size_t i = 0; i < values.size() && i < names.size(); ++i) vessel.Set(names[i], values[i].Get());
}

}  // namespace Tovela
