// Delivers the journal's attribution rows to an HTTP collector: oldest first, in JSON batches
// of at most `collectorBatchSize`, one POST at a time. A batch is removed from the journal only
// once the collector answered 2xx; any other outcome (an error status, a reset, a stall past
// `collectorTimeoutSeconds`, no network) keeps it queued and retries after a back-off that
// doubles per failure up to `collectorMaxRetrySeconds`. Rows survive a kill, so a restart sends
// what was left. Delivery is at least once: each event carries its random "id", so a collector
// can drop the repeat of a batch whose 2xx never reached the client.
//
// The body:
//   {"app_id": "com.example.app",
//    "events": [{"id": "…", "time": 1714000000.25, "service": "adjust", "kind": "event",
//                "event": "abc123", "revenue": 1.99, "currency": "USD",
//                "parameters": {"key": "value"}}]}
// ("revenue" and "currency" only when the event has them.)
//
// Runs in the frame loop's pump phase on the main thread, through the engine's web requests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/ServiceJournal.h"

namespace Engine {

class WebRequest;

class AttributionCollector {
public:
    AttributionCollector();
    ~AttributionCollector();
    AttributionCollector(const AttributionCollector&) = delete;
    AttributionCollector& operator=(const AttributionCollector&) = delete;

    // New rows are waiting: send them when no back-off is running.
    void Wake() { dirty_ = true; }
    // One step; the frame hook calls it once per frame.
    void Pump();

    // True when nothing is in flight and nothing is known to wait.
    bool idle() const { return !inFlight_ && !dirty_; }
    // Events delivered and attempts failed since the collector started.
    int64_t delivered() const { return delivered_; }
    int failures() const { return failures_; }
    // Seconds until the next attempt may start (0 when none is held back).
    double backoffRemaining() const;

    // The JSON body of one batch.
    static std::string BatchJson(const std::vector<JournalEvent>& events);

private:
    void Finish();
    void Send();

    int hook_ = -1;
    std::shared_ptr<WebRequest> inFlight_;
    std::vector<int64_t> inFlightIds_;
    bool dirty_ = true;  // a restart may find rows of an earlier run
    double nextAttempt_ = 0;
    double delay_ = 0;
    int failures_ = 0;
    int64_t delivered_ = 0;
    bool warnedNoUrl_ = false;
};

}  // namespace Engine
