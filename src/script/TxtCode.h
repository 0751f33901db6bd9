// A text component whose string comes from the scripts' translation table: on enable (and on
// `Localize`) it asks `OnGetLocalizeText` for its `key` and shows the answer in the rich-text
// label of its object. Scripts install the callback; a nil answer leaves the text as it is.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {
class RichLabel;
}

namespace Tovela {

class TxtCode : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<TxtCode>& b);

    std::string key;
    Engine::Ref<Engine::RichLabel> richLabel;
    static inline std::function<std::optional<std::string>(const std::string&)> OnGetLocalizeText;

    void Localize();
    void OnEnable() override;
};

}  // namespace Tovela
