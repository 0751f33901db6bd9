/*
 * Turns attribution starts and events into journal rows and tells the service's log sink what was
 * stored. Start and Track each build a JournalEvent and pass it to Append, and they call Say only
 * once the row is stored, so a failed write reaches the engine log but not the sink. With the
 * collector backend, a stored row also wakes the collector. Start registers a service's level and
 * sink, so Say stays silent for a service that was not started.
 */
#include "platform/services/LocalAttribution.h"

#include <cstdio>

#include "platform/engine/Log.h"
#include "platform/services/AttributionCollector.h"

namespace Engine {

std::string AttributionServiceTitle(const std::string& service) {
    if (service == "adjust") return "Adjust";
    if (service == "appsflyer") return "AppsFlyer";
    return service;
}

LocalAttribution::LocalAttribution(AttributionBackendKind kind) : kind_(kind) {
    if (kind_ == AttributionBackendKind::Collector) collector_ = std::make_unique<AttributionCollector>();
}

LocalAttribution::~LocalAttribution() = default;

void LocalAttribution::Say(const std::string& service, AttributionLogLevel level, const std::string& text) {
    auto it = services_.find(service);
    if (it == services_.end() || !it->second.sink) return;
    // A message at exactly the service's level passes; one with a numerically lower level is
    // dropped.
    if (static_cast<int>(level) < static_cast<int>(it->second.level)) return;
    it->second.sink(level, "[" + AttributionServiceTitle(service) + "] " + text);
}

bool LocalAttribution::Append(JournalEvent& row) {
    Tovela::Status stored = ServiceJournal::Get().AppendEvent(row);
    if (!stored) {
        Log::Error("attribution: " + stored.error());
        return false;
    }
    // Woken only after the row is stored, because the journal is the queue the collector works
    // from.
    if (collector_) collector_->Wake();
    return true;
}

void LocalAttribution::Start(const AttributionStart& start) {
    // Starting a service again replaces its level and sink. This happens before the append, so Say
    // below finds the new sink.
    services_[start.service] = Service{start.logLevel, start.logSink};
    // What the service was started with, except its credential.
    JournalEvent row;
    row.service = start.service;
    row.kind = "start";
    if (!start.environment.empty()) row.parameters.emplace_back("environment", start.environment);
    row.parameters.emplace_back("log_level", AttributionLogLevelName(start.logLevel));
    if (!start.urlStrategy.empty()) row.parameters.emplace_back("url_strategy", start.urlStrategy);
    if (!start.appId.empty()) row.parameters.emplace_back("app_id", start.appId);
    if (!Append(row)) return;
    std::string text = "started";
    for (const auto& [key, value] : row.parameters) text += ", " + key + " " + value;
    text += kind_ == AttributionBackendKind::Collector ? "; events are queued for the collector"
                                                       : "; events are kept in the journal";
    Say(start.service, AttributionLogLevel::Info, text);
}

void LocalAttribution::Track(const AttributionEvent& event) {
    JournalEvent row;
    row.service = event.service;
    row.kind = "event";
    row.event = event.event;
    row.revenue = event.revenue;
    row.currency = event.currency;
    row.parameters = event.parameters;
    if (!Append(row)) return;
    std::string text = "event " + event.event;
    if (event.revenue) {
        char amount[64];
        // Two decimals are for the log text only: 1.999 shows as 2.00, while the row keeps the
        // value as given.
        std::snprintf(amount, sizeof amount, "%.2f", *event.revenue);
        text += std::string(" (revenue ") + amount + " " + event.currency + ")";
    }
    text += kind_ == AttributionBackendKind::Collector ? " queued" : " recorded";
    Say(event.service, AttributionLogLevel::Info, text);
}

}  // namespace Engine
