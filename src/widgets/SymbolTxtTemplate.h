// One named rich-text label of a symbol cell, as authored in CommonSlotSymbol.txtsConfig.
#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/ui/RichLabel.h"
#include "widgets/NamedEntryList.h"

namespace Tovela {

struct SymbolTxtTemplate {
    std::string txtName;
    Engine::Ref<Engine::RichLabel> txt;

    static constexpr auto kName = &SymbolTxtTemplate::txtName;
    static constexpr auto kValue = &SymbolTxtTemplate::txt;
};

}  // namespace Tovela

template <>
struct Engine::FieldTraits<std::vector<Tovela::SymbolTxtTemplate>> : Tovela::NamedEntryList<Tovela::SymbolTxtTemplate> {};
