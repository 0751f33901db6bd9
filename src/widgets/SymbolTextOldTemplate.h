// One named plain label of a symbol cell, as authored in CommonSlotSymbol.textsOldConfig.
#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"
#include "widgets/NamedEntryList.h"

namespace Tovela {

struct SymbolTextOldTemplate {
    std::string textOldName;
    Engine::Ref<Engine::Text> textOld;

    static constexpr auto kName = &SymbolTextOldTemplate::textOldName;
    static constexpr auto kValue = &SymbolTextOldTemplate::textOld;
};

}  // namespace Tovela

template <>
struct Engine::FieldTraits<std::vector<Tovela::SymbolTextOldTemplate>>
    : Tovela::NamedEntryList<Tovela::SymbolTextOldTemplate> {};
