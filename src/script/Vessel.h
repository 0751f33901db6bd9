// A component that carries named object references set in the scene editor (or a template):
// entry i of `names` names entry i of `values`. `LuaVessel` hands them to a script table.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

class Vessel : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<Vessel>& b) {
        b.Base<Engine::Behaviour>().Field("names", &Vessel::names).Field("values", &Vessel::values);
    }
    std::vector<std::string> names;
    std::vector<Engine::Ref<Engine::Object>> values;
};

}  // namespace Tovela
