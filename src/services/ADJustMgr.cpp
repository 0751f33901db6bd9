/*
 * Starts the attribution backend and turns event names into the tokens it is sent. Launch
 * configures the backend first and then starts LoadConfig as a task, which fills the shared
 * name-to-token map once the file has been read. The three reporting methods look their name up in
 * that map through EventToken and return without tracking when it is absent, so events get through
 * only after the load has filled the map.
 */
#include "services/ADJustMgr.h"

#include <charconv>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/services/AttributionBackend.h"
#include "platform/web/WebRequest.h"
#include "services/ServiceLog.h"

namespace Tovela {

using Engine::Log;

namespace {

constexpr const char* kService = "adjust";

// The app token becomes part of a file path; only a plain name may (an Adjust token is 12
// lower-case letters and digits), so no configuration can point the read elsewhere.
bool PlainName(const std::string& s) {
    // An empty token would pass the loop below unchecked, so it is refused here.
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// The shortest text that reads back as the same double ("1.99", "10").
std::string Number(double v) {
    // The shortest form of a double needs at most 24 characters, so 64 is ample. to_chars writes
    // no terminator; r.ptr marks the end of the text.
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

}  // namespace

void ADJustMgr::Launch(const std::string& token_, bool isSadnBox) {
    ++launchCount;
    launchedInSandbox = isSadnBox;
    Engine::AttributionStart start;
    start.service = kService;
    start.credential = token_;
    start.environment = isSadnBox ? "sandbox" : "production";
    start.logLevel = Engine::AttributionLogLevel::Info;
    start.logSink = Engine::WriteServiceLog;
    auto ignore = [](const std::string&) {};
    // All six callbacks get the same function that does nothing, so the backend's answers have no
    // effect here.
    start.callbacks = {ignore, ignore, ignore, ignore, ignore, ignore};
    start.urlStrategy = "india";
    Engine::AttributionServices::For(kService)->Start(start);
    StartTask(LoadConfig(token_));
}

// The token is taken by value because the task is suspended while the request runs; the copy lives
// in the coroutine's frame, whereas a reference could outlive its string.
Engine::Task ADJustMgr::LoadConfig(std::string token_) {
    // Stored before the name check, so EventToken can report missing names even when no file is
    // read.
    token = token_;
    if (!PlainName(token_)) {
        Log::Warning("adjust: the app token is not a plain name, so no event map file is read");
        Log::Warning("adjust config == null");
        configLoaded = true;
        co_return;
    }
    // The path holds the app token: it is never logged, nor is the request's error text.
    auto request = Engine::WebRequest::Get(Engine::Application::streamingAssetsPath() + "/adjust/" + token_ + ".txt");
    co_await request->SendWebRequest();
    // A failed request is treated like an empty file: a warning is logged and the map stays as it
    // was.
    std::string text = request->isNetworkError() || request->isHttpError() ? std::string() : request->text();
    if (text.empty()) {
        Log::Warning("adjust config == null");
    } else {
        ParseEventMap(text, eventNameToToken);
    }
    configLoaded = true;
}

// Entries are separated by '|' or by a "\r\n" pair, which is first rewritten to '|'. For example,
// "login:abc\r\nbuy:def" becomes "login:abc|buy:def" and adds two entries.
int ADJustMgr::ParseEventMap(const std::string& text, std::map<std::string, std::string>& map) {
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            joined += '|';
            ++i;
        } else {
            joined += text[i];
        }
    }
    int added = 0;
    size_t start = 0;
    // The bound includes the end of the text, so a trailing separator yields one last empty piece.
    // In "a:1|" the second piece starts at 4, the length, has no colon and ends the loop with one
    // entry added.
    while (start <= joined.size()) {
        size_t end = joined.find('|', start);
        if (end == std::string::npos) end = joined.size();
        std::string piece = joined.substr(start, end - start);
        start = end + 1;
        size_t colon = piece.find(':');
        if (colon == std::string::npos) break;
        std::string name = piece.substr(0, colon);
        size_t next = piece.find(':', colon + 1);
        // Text after a second colon is dropped: in "buy:def:note" the colons are at 3 and 7, so 7
        // - 3 - 1 = 3 characters are taken, "def".
        std::string eventToken = piece.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
        if (map.count(name)) break;
        map.emplace(name, eventToken);
        ++added;
        Log::Info("adjust -------------- key = " + name + "  value = " + eventToken);
    }
    return added;
}

const std::string* ADJustMgr::EventToken(const std::string& eventName, bool logMissing) const {
    auto it = eventNameToToken.find(eventName);
    // The pointer refers to the string inside the map, so it must not be used after that entry is
    // erased.
    if (it != eventNameToToken.end()) return &it->second;
    // An empty token means no load has begun with a real one, and a missing name is then not
    // reported.
    if (logMissing && ServiceLog::IsOpen() && !token.empty()) Log::Error("Error 未找到 上报事件 eventName = " + eventName);
    return nullptr;
}

void ADJustMgr::AddEvent(const std::string& eventName) {
    const std::string* eventToken = EventToken(eventName, true);
    if (!eventToken) return;
    // A plain event carries no amount, currency or parameters.
    Engine::AttributionServices::For(kService)->Track({kService, *eventToken, std::nullopt, "", {}});
    if (ServiceLog::IsOpen()) Log::Info("上报事件 eventName = " + eventName + " eventToken = " + *eventToken);
}

void ADJustMgr::AddDeposit(const std::string& eventName, double amount, const std::string& currency) {
    const std::string* eventToken = EventToken(eventName, true);
    if (!eventToken) return;
    // The amount goes out as the double itself; Number only formats it for the log line.
    Engine::AttributionServices::For(kService)->Track({kService, *eventToken, amount, currency, {}});
    if (ServiceLog::IsOpen())
        Log::Info("上报事件 eventName = " + eventName + " eventToken = " + *eventToken + " amount = " + Number(amount) +
                  "currency = " + currency);
}

void ADJustMgr::AddEventWithParameter(const std::string& eventName, const std::string& key, const std::string& value) {
    // Nothing is logged for this one, not even a name the map does not hold.
    const std::string* eventToken = EventToken(eventName, false);
    if (!eventToken) return;
    // The single key and value travel as a one-entry parameter list, with no amount.
    Engine::AttributionServices::For(kService)->Track({kService, *eventToken, std::nullopt, "", {{key, value}}});
}

}  // namespace Tovela
