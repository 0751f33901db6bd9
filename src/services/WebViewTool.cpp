#include "services/WebViewTool.h"

#include "platform/engine/Log.h"

namespace Tovela {

void WebViewTool::ViewLoadUrl(const std::string& url, std::function<void()> initCallBack) {
    StartTask(ViewLoad(url, std::move(initCallBack)));
}

Engine::Task WebViewTool::ViewLoad(std::string url, std::function<void()> initCallBack) {
    // A web view that is gone (or was never set) cannot initialise: say so instead of waiting
    // for ever.
    while (webViewBlueprint && !webViewBlueprint->isInitialized()) co_await Engine::NextFrame();
    if (!webViewBlueprint) {
        Engine::Log::Error("WebViewTool: no web view is set (webViewBlueprint); the page is not shown");
        co_return;
    }
    if (initCallBack) initCallBack();
    if (webViewBlueprint) webViewBlueprint->LoadURL(url);
}

}  // namespace Tovela
