// Shows its scene object only for one language (a logo or a picture that exists in one
// language only). The choice is read once, on the first frame.
#pragma once

#include <cstdint>

#include "launch/Language.h"
#include "platform/engine/Component.h"

namespace Tovela {

class ShowByLanguage : public Engine::Behaviour {
public:
    void Start() override;

    int32_t languageId = 2;
    Language showOnLaungeId = Language::Portuguese;

    static void Reflect(Engine::TypeBuilder<ShowByLanguage>& b);
};

}  // namespace Tovela
