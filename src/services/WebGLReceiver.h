// Receives the browser build's page address: the page calls `OnUrlCallback` with its full URL
// and every "name=value" of the query goes to `WebGLManager.AddKey` (the first value of a name
// wins; a value is the text between the first and the second "="; nothing is URL-decoded).
// The player hands it `--page-url` at start, so a browser build's parameters can be tried.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

class WebGLReceiver : public Engine::Behaviour {
public:
    bool Inited = false;

    void Init() {}
    void OnUrlCallback(const std::string& url);

    void Awake() override {}

    static void Reflect(Engine::TypeBuilder<WebGLReceiver>& b) { b.Field("Inited", &WebGLReceiver::Inited); }
};

}  // namespace Tovela
