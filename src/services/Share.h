// Sharing for the scripts: the share sheet, a messaging app's link, and the SMS composer. Each
// call goes to the platform opener (platform/services/PlatformOpener.h), which logs and
// journals it and opens or records it as the platform played allows.
#pragma once

#include <string>

#include "util/Singleton.h"

namespace Tovela {

class Share : public Singleton<Share> {
public:
    void ShareText(const std::string& text);
    // Opens `text` (the app's link prefix, from the script) followed by `message` escaped as URI
    // data.
    void ShareTextWithWhatsApp(const std::string& text, const std::string& message);
    void SendSmsMessage(const std::string& phoneNumber, const std::string& message);

    void Dispose() override {}
};

}  // namespace Tovela
