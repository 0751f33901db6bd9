/*
 * Runs each request as a coroutine that builds a web request, suspends until it has finished and
 * hands the outcome to a callback. A GET finds its callbacks through its number in two maps. A
 * POST reads the shared fields when the answer arrives, so a field replaced while the request is
 * in flight decides who hears of it. The coroutines take strings and fields by value, because the
 * caller's references may be gone after the suspension.
 */
#include "net/HttpTool.h"

#include "platform/engine/Log.h"
#include "platform/web/WebForm.h"
#include "platform/web/WebRequest.h"

namespace Tovela {

using Engine::Log;
using Engine::WebRequest;

namespace {

// An HTTP error counts as a failure even when the server sent a body with it, so the text of a 404
// page does not reach a success callback.
bool Failed(const WebRequest& req) { return req.isNetworkError() || req.isHttpError(); }

}  // namespace

int32_t HttpTool::HttpGet(const std::string& url, GetCallback httpGetContent, GetCallback httpErrorCallback) {
    int32_t number = ++id;
    // Both callbacks are stored before the task starts, so the task finds them however soon it
    // finishes.
    httpGetDict[number] = std::move(httpGetContent);
    httpGetErrorDict[number] = std::move(httpErrorCallback);
    // The timeout is copied here; changing timeOut later affects later requests, not this one.
    StartTask(GetTask(this, number, url, timeOut));
    return number;
}

void HttpTool::HttpPost(const std::string& url, const std::string& jsonData) {
    Log::Info("HttpPost url:" + url + " jsonData = " + jsonData);
    StartTask(JsonPostTask(this, url, jsonData, timeOut));
}

void HttpTool::HttpPost(const std::string& url, const std::map<std::string, std::string>& dic) {
    StartTask(FormPostTask(this, url, {dic.begin(), dic.end()}));
}

void HttpTool::HttpPost(const std::string& url, const std::vector<std::pair<std::string, std::string>>& dic) {
    StartTask(FormPostTask(this, url, dic));
}

// The callbacks are copied out before they run: a callback may issue requests, change the
// fields, or destroy this component.
Engine::Task HttpTool::GetTask(HttpTool* self, int32_t number, std::string url, int32_t timeout) {
    auto req = WebRequest::Get(std::move(url));
    req->SetTimeout(timeout);
    co_await req->SendWebRequest();

    GetCallback onSuccess, onError;
    // Both entries are taken out whatever the outcome, otherwise the callback that is not called
    // would stay in its map.
    if (auto it = self->httpGetDict.find(number); it != self->httpGetDict.end()) {
        onSuccess = std::move(it->second);
        self->httpGetDict.erase(it);
    }
    if (auto it = self->httpGetErrorDict.find(number); it != self->httpGetErrorDict.end()) {
        onError = std::move(it->second);
        self->httpGetErrorDict.erase(it);
    }
    if (Failed(*req)) {
        if (onError) onError(number, req->error());
    } else if (onSuccess) {
        onSuccess(number, req->text());
    }
}

Engine::Task HttpTool::JsonPostTask(HttpTool* self, std::string url, std::string jsonData, int32_t timeout) {
    auto req = WebRequest::Post(std::move(url), std::move(jsonData), "application/json");
    req->SetTimeout(timeout);
    Log::Info("123");
    co_await req->SendWebRequest();

    if (Failed(*req)) {
        Log::Warning(req->error() + "\n" + req->text());
        co_return;
    }
    std::string body = req->text();
    Log::Info("downloadHandler text:" + body);
    if (TextCallback cb = self->netHttpPostContent) cb(body);
}

Engine::Task HttpTool::FormPostTask(HttpTool* self, std::string url,
                                    std::vector<std::pair<std::string, std::string>> fields) {
    Engine::WebForm form;
    // The strings are moved out of the coroutine's own copy, so the caller's container is
    // untouched.
    for (auto& [name, value] : fields) form.AddField(std::move(name), std::move(value));
    auto req = WebRequest::Post(std::move(url), form);
    // The server expects this header over a form-encoded body; the body stays a form.
    req->SetRequestHeader("Content-Type", "application/json");
    co_await req->SendWebRequest();

    if (Failed(*req)) {
        if (TextCallback cb = self->httpError) cb(req->error());
        Log::Warning(req->error() + "\n" + req->text());
        co_return;
    }
    if (TextCallback cb = self->netHttpPostContent) cb(req->text());
}

// Meant for a single name or value: in a whole URL the separators would be encoded too, "/"
// becoming "%2F".
std::string HttpTool::UrlEncode(const std::string& text) { return Engine::WebForm::Escape(text, "!()"); }

}  // namespace Tovela
