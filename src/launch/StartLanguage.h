// The loading screen's built-in string table. It exists because the loading screen shows text
// before any script or language bundle has been downloaded; the scripts' own texts live
// elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launch/StartLauangeConfig.h"
#include "platform/engine/Component.h"

namespace Tovela {

class StartLanguage : public Engine::Behaviour {
public:
    // The text of `key` in language `languageId` (1-based): the first row with that key that
    // has a text for the language; empty when there is none.
    std::string GetContent(const std::string& key, int32_t languageId) const;

    std::vector<StartLauangeConfig> config;

    static void Reflect(Engine::TypeBuilder<StartLanguage>& b);
};

}  // namespace Tovela
