// One named image of a symbol cell, as authored in CommonSlotSymbol.imagesConfig.
#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "widgets/NamedEntryList.h"

namespace Tovela {

struct SymbolIconTemplate {
    std::string iconName;
    Engine::Ref<Engine::Image> icon;

    static constexpr auto kName = &SymbolIconTemplate::iconName;
    static constexpr auto kValue = &SymbolIconTemplate::icon;
};

}  // namespace Tovela

template <>
struct Engine::FieldTraits<std::vector<Tovela::SymbolIconTemplate>> : Tovela::NamedEntryList<Tovela::SymbolIconTemplate> {};
