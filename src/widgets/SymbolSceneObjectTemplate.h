// One named sub-object of a symbol cell, as authored in CommonSlotSymbol.sceneObjectsConfig.
#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "widgets/NamedEntryList.h"

namespace Tovela {

struct SymbolSceneObjectTemplate {
    std::string sceneObjectName;
    Engine::Ref<Engine::GameObject> _gameoObject;

    static constexpr auto kName = &SymbolSceneObjectTemplate::sceneObjectName;
    static constexpr auto kValue = &SymbolSceneObjectTemplate::_gameoObject;
};

}  // namespace Tovela

template <>
struct Engine::FieldTraits<std::vector<Tovela::SymbolSceneObjectTemplate>>
    : Tovela::NamedEntryList<Tovela::SymbolSceneObjectTemplate> {};
