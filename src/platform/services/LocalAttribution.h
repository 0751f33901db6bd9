// The local attribution backend: every start and event goes into the journal table. With the
// collector chosen, the same rows are the collector's durable queue (see AttributionCollector).
// The service's log messages say what was recorded, never the credential.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/services/AttributionBackend.h"
#include "platform/services/ServiceSettings.h"

namespace Engine {

class AttributionCollector;

class LocalAttribution : public AttributionBackend {
public:
    explicit LocalAttribution(AttributionBackendKind kind);
    ~LocalAttribution() override;

    void Start(const AttributionStart& start) override;
    void Track(const AttributionEvent& event) override;

    AttributionBackendKind kind() const { return kind_; }
    // The collector when that backend was chosen, else null.
    AttributionCollector* collector() const { return collector_.get(); }

private:
    struct Service {
        AttributionLogLevel level = AttributionLogLevel::Info;
        std::function<void(AttributionLogLevel, const std::string&)> sink;
    };
    void Say(const std::string& service, AttributionLogLevel level, const std::string& text);
    bool Append(JournalEvent& row);

    AttributionBackendKind kind_;
    std::map<std::string, Service> services_;
    std::unique_ptr<AttributionCollector> collector_;
};

// "Adjust", "AppsFlyer", or the name as given.
std::string AttributionServiceTitle(const std::string& service);

}  // namespace Engine
