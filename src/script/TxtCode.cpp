/*
 * Looks up the text for a key and puts it in the object's rich label; a missing key, callback,
 * answer or label leaves the text unchanged.
 */
#include "script/TxtCode.h"

#include "platform/engine/Log.h"
#include "platform/ui/RichLabel.h"

namespace Tovela {

void TxtCode::Reflect(Engine::TypeBuilder<TxtCode>& b) {
    b.Base<Engine::Behaviour>().Field("key", &TxtCode::key).Field("richLabel", &TxtCode::richLabel);
}

void TxtCode::Localize() {
    try {
        if (key.empty() || !OnGetLocalizeText) return;
        std::optional<std::string> text = OnGetLocalizeText(key);
        if (text && richLabel) richLabel->SetText(*text);
    } catch (const std::exception& e) {
        // An exception from the script callback ends here and doesn't reach OnEnable.
        Engine::Log::Info(std::string("123") + e.what());
    }
}

void TxtCode::OnEnable() {
    if (!richLabel) richLabel = GetComponent<Engine::RichLabel>();
    Localize();
}

}  // namespace Tovela
