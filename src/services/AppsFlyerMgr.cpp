/*
 * Hands the attribution start and the in-app events to the backend looked up under one service
 * name. Launch stores the key in token, and AddEvent reads that field as its sign that the service
 * was started. Launch has no guard of its own: each call replaces the token, raises launchCount
 * and starts the backend again.
 */
#include "services/AppsFlyerMgr.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/services/AttributionBackend.h"
#include "services/ServiceLog.h"

namespace Tovela {

using Engine::Log;

namespace {
constexpr const char* kService = "appsflyer";
}  // namespace

void AppsFlyerMgr::Launch(const std::string& key) {
    token = key;
    ++launchCount;
    const std::string& appId = Engine::Application::identifier();
    if (ServiceLog::IsOpen()) Log::Info(" appId = " + appId);
    Engine::AttributionStart start;
    start.service = kService;
    start.credential = key;
    start.appId = appId;
    start.logSink = Engine::WriteServiceLog;
    Engine::AttributionServices::For(kService)->Start(start);
}

void AppsFlyerMgr::AddEvent(const std::string& eventName, const std::string& key, const std::string& value) {
    // This check comes before the log line too, so a dropped event leaves no trace.
    if (token.empty()) return;
    if (ServiceLog::IsOpen()) Log::Info("appsFlyer eventName = " + eventName + "  key = " + key + "  value = " + value);
    Engine::AttributionServices::For(kService)->Track({kService, eventName, std::nullopt, "", {{key, value}}});
}

}  // namespace Tovela
