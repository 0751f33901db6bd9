// The attribution services as the managers see them: a backend per service ("adjust",
// "appsflyer") that is started once with the service's settings and then tracks events.
//
// A phone build plugs the vendors' clients in here: it wraps each SDK in an AttributionBackend
// and installs it with `AttributionServices::Install("adjust", ...)` before the launch
// configuration is read. Without an installed backend a service gets the local one that
// `ServiceSettings::attributionBackend` chooses: the event journal or the HTTP collector (both
// keep events in the journal table, see ServiceJournal.h).
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/ServiceJournal.h"

namespace Engine {

// Service log levels, the services' own scale.
enum class AttributionLogLevel { Verbose = 1, Debug = 2, Info = 3, Warn = 4, Error = 5, Assert = 6, Suppress = 7 };

// Callbacks a service may raise with a short description of what happened. Local backends raise
// none of them; a vendor's client raises them on the main thread.
struct AttributionCallbacks {
    std::function<void(const std::string&)> onEventSuccess;
    std::function<void(const std::string&)> onEventFailure;
    std::function<void(const std::string&)> onSessionSuccess;
    std::function<void(const std::string&)> onSessionFailure;
    std::function<void(const std::string&)> onDeferredDeeplink;
    std::function<void(const std::string&)> onAttributionChanged;
};

struct AttributionStart {
    std::string service;      // "adjust", "appsflyer"
    // The app token or developer key. Only a vendor's client uses it; the local backends never
    // store, send or show it.
    std::string credential;
    std::string environment;  // "sandbox" or "production"; "" when the service has none
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    std::string urlStrategy;  // "india", ... ; "" for the service's default
    std::string appId;        // the application's package identifier, when the service wants it
    // Receives the service's own log messages at or above `logLevel`.
    std::function<void(AttributionLogLevel, const std::string&)> logSink;
    AttributionCallbacks callbacks;
};

struct AttributionEvent {
    std::string service;
    std::string event;              // Adjust: the event token; AppsFlyer: the event name
    std::optional<double> revenue;  // with `currency`
    std::string currency;
    TextPairs parameters;           // partner parameters or event values, in the given order
};

class AttributionBackend {
public:
    virtual ~AttributionBackend() = default;
    virtual void Start(const AttributionStart& start) = 0;
    virtual void Track(const AttributionEvent& event) = 0;
};

class AttributionServices {
public:
    // The backend of `service`: the installed one, else the shared local backend.
    static std::shared_ptr<AttributionBackend> For(const std::string& service);
    static void Install(const std::string& service, std::shared_ptr<AttributionBackend> backend);
    // Forgets installed backends and the local one (which stops its collector; queued events
    // stay in the journal). Tests call it between cases; an app never needs to.
    static void Reset();
};

const char* AttributionLogLevelName(AttributionLogLevel level);
// A log sink that writes a service's message to the engine's log at the matching level.
void WriteServiceLog(AttributionLogLevel level, const std::string& text);

}  // namespace Engine
