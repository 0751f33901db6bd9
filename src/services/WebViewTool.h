// Shows a web page inside the UI through the embedded web view set in the scene
// (`webViewBlueprint`, the platform's WebView component).
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/services/WebView.h"

namespace Tovela {

class WebViewTool : public Engine::Behaviour {
public:
    Engine::Ref<Engine::WebView> webViewBlueprint;

    // Waits until the web view has initialised, calls `initCallBack` (when set), then loads
    // `url`. Returns at once; the wait runs as a frame task on this component.
    void ViewLoadUrl(const std::string& url, std::function<void()> initCallBack);
    void LoadUrl(const std::string& /*url*/, std::function<void()> /*initCallBack*/) {}

    void Start() override {}

    static void Reflect(Engine::TypeBuilder<WebViewTool>& b) {
        b.Field("webViewBlueprint", &WebViewTool::webViewBlueprint);
    }

private:
    Engine::Task ViewLoad(std::string url, std::function<void()> initCallBack);
};

}  // namespace Tovela
