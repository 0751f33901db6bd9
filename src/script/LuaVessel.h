// The Vessel that scripts read: `Inject(t)` sets t[names[i]] = values[i] for every value, so a
// script gets the scene's objects under the names the scene gave them.
#pragma once

#include "platform/lua/LuaRef.h"
#include "script/Vessel.h"

namespace Tovela {

class LuaVessel : public Vessel {
public:
    static void Reflect(Engine::TypeBuilder<LuaVessel>& b) { b.Base<Vessel>(); }
    // A value without a name, or a name without a value, is skipped; destroyed values read nil.
    void Inject(const Engine::LuaTable& vessel) const;
};

}  // namespace Tovela
