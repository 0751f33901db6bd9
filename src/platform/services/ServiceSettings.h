// Build settings of the outside services' local backends: which attribution backend runs, where
// the collector is, how it retries, and the file names in the writable data directory. The
// defaults are the shipped ones; an app changes them once at start, before the first service
// call (a phone build that plugs in the vendors' clients installs those instead, see
// AttributionServices and MessagingServices).
#pragma once

#include <string>

namespace Engine {

enum class AttributionBackendKind {
    Journal,    // every event appended to the journal table, kept there
    Collector,  // events queued in the same table, posted to `collectorUrl`, removed after a 2xx
};

struct ServiceSettings {
    AttributionBackendKind attributionBackend = AttributionBackendKind::Journal;
    // The collector's URL (http or https); events are posted there as JSON batches.
    std::string collectorUrl;
    // Events per POST at most.
    int collectorBatchSize = 50;
    // Wait before the first retry after a failed POST; it doubles per failure up to the maximum,
    // and a success resets it.
    double collectorRetrySeconds = 1;
    double collectorMaxRetrySeconds = 300;
    // Whole seconds a POST may take from start to end (a stalled collector counts as failed).
    int collectorTimeoutSeconds = 15;

    // Files in the writable data directory.
    std::string journalFileName = "services.db";
    std::string tokenFileName = "messaging_token";
    std::string pushSocketName = "push.sock";

    // The desktop's URL opener; a name is looked up on PATH, a path is used as it stands.
    std::string openerCommand = "xdg-open";

    static ServiceSettings& Get();
    // Back to the shipped defaults (tests).
    static void Restore();
};

}  // namespace Engine
