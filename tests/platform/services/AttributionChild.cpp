// The client half of the collector's kill -9 test: queues events for the HTTP collector and
// delivers them, so the parent can kill it at any moment.
//
//   attribution_child DATA_DIR COLLECTOR_URL FIRST COUNT SECONDS
//
// Tracks the events "e<FIRST>" .. "e<FIRST+COUNT-1>", printing "tracked e<N>" once each is
// queued, then runs frames until the queue is empty ("delivered", exit 0) or SECONDS pass
// (exit 3).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Runtime.h"
#include "platform/services/AttributionBackend.h"
#include "platform/services/AttributionCollector.h"
#include "platform/services/LocalAttribution.h"
#include "platform/services/ServiceJournal.h"
#include "platform/services/ServiceSettings.h"
#include "platform/web/WebTransfers.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: attribution_child DATA_DIR COLLECTOR_URL FIRST COUNT SECONDS\n");
        return 2;
    }
    Engine::Application::SetPersistentDataPath(argv[1]);
    auto& settings = Engine::ServiceSettings::Get();
    settings.attributionBackend = Engine::AttributionBackendKind::Collector;
    settings.collectorUrl = argv[2];
    settings.collectorBatchSize = 3;
    settings.collectorRetrySeconds = 0.05;
    settings.collectorMaxRetrySeconds = 0.2;
    settings.collectorTimeoutSeconds = 2;
    const int first = std::atoi(argv[3]), count = std::atoi(argv[4]);
    const double seconds = std::atof(argv[5]);

    auto& rt = Engine::Runtime::Get();
    rt.UseSteppedClock(1.0 / 60.0);
    auto backend = Engine::AttributionServices::For("adjust");
    for (int i = first; i < first + count; ++i) {
        std::string name = "e" + std::to_string(i);
        backend->Track({"adjust", name, std::nullopt, "", {}});
        std::printf("tracked %s\n", name.c_str());
        std::fflush(stdout);
    }
    auto* collector = std::dynamic_pointer_cast<Engine::LocalAttribution>(backend)->collector();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        rt.Step();
        Engine::WebTransfers::Get().WaitForActivity(2);
        auto left = Engine::ServiceJournal::Get().EventCount();
        if (collector->idle() && left.ok() && left.value() == 0) {
            std::printf("delivered\n");
            std::fflush(stdout);
            return 0;
        }
    }
    return 3;
}
