/*
 * Passes each sharing request straight to the platform opener and keeps no state.
 */
#include "services/Share.h"

#include "platform/services/PlatformOpener.h"

namespace Tovela {

void Share::ShareText(const std::string& text) { Engine::PlatformOpener::ShareText(text); }

void Share::ShareTextWithWhatsApp(const std::string& text, const std::string& message) {
    // Only message is escaped, so "a b" becomes "a%20b"; escaping text too would break the link's
    // own separators.
    Engine::PlatformOpener::OpenURL(text + Engine::PlatformOpener::EscapeDataString(message));
}

void Share::SendSmsMessage(const std::string& phoneNumber, const std::string& message) {
    Engine::PlatformOpener::ComposeSms(phoneNumber, message);
}

}  // namespace Tovela
