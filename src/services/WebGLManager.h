// The browser build's page parameters, as `WebGLReceiver` hands them over. The parameter "lang"
// presets the language the loading screen reads (preference "languageid": "en" 1, "pt" 2).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/engine/Ref.h"
#include "services/WebGLReceiver.h"
#include "util/MonoSingleton.h"

namespace Tovela {

class WebGLManager : public MonoSingleton<WebGLManager> {
public:
    // The receiver on the same scene object, taken on creation when the scene did not set one.
    Engine::Ref<WebGLReceiver> receiver;
    std::map<std::string, std::string> dict;

    void AddKey(const std::string& key, const std::string& keyValue);
    // The value received for `key`, or none.
    std::optional<std::string> GetKey(const std::string& key) const;
    // Form-style URL encoding: a space becomes "+".
    std::string UrlEncode(const std::string& url) const;

    void Init() override;

    static void Reflect(Engine::TypeBuilder<WebGLManager>& b) { b.Field("receiver", &WebGLManager::receiver); }
};

}  // namespace Tovela
