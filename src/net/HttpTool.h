// The program's one helper for plain HTTP requests, used by the update manager, the version
// store and the scripts.
//
// GET answers go to a per-request pair of callbacks found by the request's number; POST answers
// (a JSON body or a form) go to the shared callback fields. Every request is a frame task on
// this component, so answers arrive on the main thread, and a request still in flight when the
// component goes away is abandoned and released without a callback.
//
// Not for: retries (the callers decide), downloads into files (use Engine::WebRequest with a
// download file), or anything that must survive the HttpTool object.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Task.h"
#include "util/MonoSingleton.h"

namespace Tovela {

class HttpTool : public MonoSingleton<HttpTool> {
public:
    using TextCallback = std::function<void(std::string)>;
    using GetCallback = std::function<void(int32_t, std::string)>;

    // Settable by scripts; HttpTool itself never calls it.
    TextCallback netHttpGetContent;
    // Receives the response body of every successful POST.
    TextCallback netHttpPostContent;
    // Receives the error text of a failed form POST.
    TextCallback httpError;
    // Settable by scripts; HttpTool itself never calls it.
    std::function<void()> openGm;
    // Seconds, for GET and JSON POST requests (form POSTs have none).
    int32_t timeOut = 10;
    // Number of the last GET issued; the first gets 1. Numbers are never reused in a run.
    int32_t id = 0;
    // Callbacks of GETs whose answer has not arrived yet: an entry is taken out when its answer
    // is delivered, so a long run does not keep one closure per request ever made.
    std::map<int32_t, GetCallback> httpGetDict;
    std::map<int32_t, GetCallback> httpGetErrorDict;

    // Starts a GET and returns its number at once; one of the callbacks is called later, at most
    // once: httpError with (number, error text) when the request failed by HTTP (status >= 400)
    // or by network, otherwise httpGetContent with (number, response body). A null callback is
    // skipped.
    int32_t HttpGet(const std::string& url, GetCallback httpGetContent, GetCallback httpError);
    // POSTs `jsonData` as "application/json"; the answer goes to netHttpPostContent, a failure
    // is only logged.
    void HttpPost(const std::string& url, const std::string& jsonData);
    // POSTs the fields url-encoded (in the map's order) under the header value
    // "application/json"; the answer goes to netHttpPostContent, a failure to httpError.
    void HttpPost(const std::string& url, const std::map<std::string, std::string>& dic);
    // The same, for callers whose fields have an order of their own.
    void HttpPost(const std::string& url, const std::vector<std::pair<std::string, std::string>>& dic);

    // Form-style encoding: a space becomes "+"; ASCII letters, digits and - _ . ! * ( ) stay;
    // every other byte of the UTF-8 text becomes %XX with upper-case hexadecimal digits.
    static std::string UrlEncode(const std::string& text);

private:
    static Engine::Task GetTask(HttpTool* self, int32_t number, std::string url, int32_t timeout);
    static Engine::Task JsonPostTask(HttpTool* self, std::string url, std::string jsonData, int32_t timeout);
    static Engine::Task FormPostTask(HttpTool* self, std::string url,
                                     std::vector<std::pair<std::string, std::string>> fields);
};

}  // namespace Tovela
