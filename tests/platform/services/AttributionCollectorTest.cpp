// The HTTP collector against a real local server that misbehaves: events leave the journal only
// after a complete 2xx, nothing accepted is sent again, and failures back off.
#include <map>
#include <set>

#include <rapidjson/document.h>

#include "ServicesFixture.h"
#include "platform/services/AttributionCollector.h"
#include "platform/services/LocalAttribution.h"
#include "support/FaultServer.h"

namespace Tovela::Test {
namespace {

using Engine::AttributionServices;
using Engine::ServiceSettings;

struct SentEvent {
    std::string id, event;
    bool hasRevenue = false;
};

// Reads the events of one request body, in the order they were sent. An EXPECT reports but does
// not stop, so the same shape test is repeated with an early return: d["events"] must not be
// touched when the key is missing or is no array.
std::vector<SentEvent> EventsOf(const RecordedRequest& r) {
    std::vector<SentEvent> out;
    rapidjson::Document d;
    d.Parse(r.body.c_str());
    EXPECT_TRUE(d.IsObject() && d.HasMember("events") && d["events"].IsArray()) << r.body;
    if (!d.IsObject() || !d.HasMember("events") || !d["events"].IsArray()) return out;
    EXPECT_STREQ(d["app_id"].GetString(), Engine::Application::identifier().c_str());
    for (auto& e : d["events"].GetArray())
        out.push_back({e["id"].GetString(), e["event"].GetString(), e.HasMember("revenue")});
    return out;
}

class AttributionCollectorTest : public ServicesTest {
protected:
    // The base SetUp restores the default settings, so the collector's settings must come after
    // it.
    void SetUp() override {
        ServicesTest::SetUp();
        ASSERT_TRUE(server.IsRunning());
        UseCollector(server.Url("/collect"));
    }
    // The values are small so that a case sees every stage quickly: batches of two, waits that
    // start at 0.2 s and stop growing at 0.5 s, and a one-second time-out. ResetServices undoes
    // all of this, so a case that resets must call it again.
    static void UseCollector(const std::string& url) {
        auto& s = ServiceSettings::Get();
        s.attributionBackend = Engine::AttributionBackendKind::Collector;
        s.collectorUrl = url;
        s.collectorBatchSize = 2;
        s.collectorRetrySeconds = 0.2;
        s.collectorMaxRetrySeconds = 0.5;
        s.collectorTimeoutSeconds = 1;
    }
    // Looked up afresh on each call, so after a reset it gives the new backend's collector. Do not
    // keep the reference across ResetServices.
    static Engine::AttributionCollector& Collector() {
        auto local = std::dynamic_pointer_cast<Engine::LocalAttribution>(AttributionServices::For("adjust"));
        return *local->collector();
    }
    // A currency goes with a revenue and is empty without one.
    static void Track(const std::string& event, std::optional<double> revenue = std::nullopt) {
        AttributionServices::For("adjust")->Track({"adjust", event, revenue, revenue ? "USD" : "", {{"k", "v"}}});
    }
    // Also holds before anything is tracked, as the journal then starts empty, so call Track
    // first.
    bool AllDelivered() { return Collector().idle() && JournalEvents().empty(); }

    // GoogleTest builds a new fixture object for each test, so requests and faults do not carry
    // over between tests. The rounds inside one test do share it.
    FaultServer server;
};

TEST_F(AttributionCollectorTest, DeliversEveryEventOnceInBatchesAndForgetsIt) {
    // Only ev3 carries a revenue, which lets the loop below check that the key is left out of the
    // other events.
    for (int i = 0; i < 5; ++i) Track("ev" + std::to_string(i), i == 3 ? std::optional<double>(1.99) : std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return AllDelivered(); }));

    auto requests = server.RequestsFor("/collect");
    // Five events in batches of at most two make 2 + 2 + 1, so three requests.
    ASSERT_EQ(requests.size(), 3u);
    std::vector<std::string> order;
    std::set<std::string> ids;
    std::vector<size_t> sizes;
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
        auto events = EventsOf(r);
        sizes.push_back(events.size());
        for (const auto& e : events) {
            order.push_back(e.event);
            ids.insert(e.id);
            EXPECT_EQ(e.hasRevenue, e.event == "ev3") << e.event;
        }
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 2, 1}));
    EXPECT_EQ(order, (std::vector<std::string>{"ev0", "ev1", "ev2", "ev3", "ev4"}));
    // Five events gave five distinct ids, so no id was shared or sent twice.
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(Collector().delivered(), 5);
    EXPECT_EQ(Collector().failures(), 0);
}

TEST_F(AttributionCollectorTest, KeepsEventsThroughFaultsAndNeverResendsAnAcceptedBatch) {
    struct Case {
        const char* name;
        Fault fault;
    };
    // Times(n) limits the fault to the first n requests. The checks below use that n both as the
    // expected failure count and as the index of the first request that was answered normally.
    const Case cases[] = {
        {"server errors", Fault::Status(503).Times(2)},
        {"client error", Fault::Status(400).Times(1)},
        {"reset before the answer", Fault::ResetAfter(0).Times(1)},
        // The status line says 200, but the answer is cut: not a complete 2xx.
        {"reset inside a 200 answer", Fault::ResetAfter(5).Times(1)},
        {"stall past the time-out", Fault::Stall().Times(1)},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Order matters: the reset closes the shared journal before the data path moves, so the
        // next Track opens an empty one in this round's directory. The reset also restores the
        // settings, hence UseCollector after it. The server outlives the round, so its faults and
        // requests are cleared by hand.
        ResetServices();
        Engine::Application::SetPersistentDataPath((root_ / ("round" + std::to_string(round++))).string());
        UseCollector(server.Url("/collect"));
        server.ClearFaults();
        server.ForgetRequests();
        server.SetFault("/collect", c.fault);

        // Three events with a batch size of two need two batches, so there is still work queued
        // behind the batch that fails.
        for (const char* e : {"a", "b", "c"}) Track(e);
        ASSERT_TRUE(RunUntil([&] { return AllDelivered(); }));

        auto requests = server.RequestsFor("/collect");
        const size_t faulted = static_cast<size_t>(c.fault.times);
        ASSERT_GT(requests.size(), faulted);
        EXPECT_EQ(Collector().failures(), c.fault.times);
        // Once a batch got a complete 2xx, no later request carries any of its events.
        std::map<std::string, int> accepted;
        // Skips the faulted requests, whose events are expected to come again. With 503 twice,
        // requests 0 and 1 are skipped and counting starts at request 2.
        for (size_t i = faulted; i < requests.size(); ++i)
            for (const auto& e : EventsOf(requests[i])) ++accepted[e.event];
        // Comparing the whole map catches both a lost event, which has no entry, and a resent one,
        // which counts 2.
        EXPECT_EQ(accepted, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}}));
    }
}

TEST_F(AttributionCollectorTest, OfflineKeepsEverythingAndBacksOffUntilTheCollectorIsBack) {
    UseCollector("http://127.0.0.1:" + std::to_string(FaultServer::UnusedPort()) + "/collect");
    Track("x");
    Track("y");
    // The stepped clock's time at each failure: the waits between attempts double up to the
    // maximum.
    std::vector<double> failedAt;
    // RunUntil calls this before each frame, and it adds at most one time per call, when the
    // failure count has passed the number of times already noted. The times are therefore exact
    // only to about a frame.
    ASSERT_TRUE(RunUntil([&] {
        if (Collector().failures() > static_cast<int>(failedAt.size()))
            failedAt.push_back(Engine::Runtime::Get().RealNow());
        return failedAt.size() >= 4;
    }));
    EXPECT_EQ(JournalEvents().size(), 2u);
    // The waits are 0.2 s, then 0.4 s, then 0.8 s cut to the maximum of 0.5 s. The factor 1.5
    // leaves room for frame steps around an exact doubling, and the 0.7 bound would fail if the
    // third wait were not capped.
    const double gap1 = failedAt[1] - failedAt[0], gap2 = failedAt[2] - failedAt[1], gap3 = failedAt[3] - failedAt[2];
    EXPECT_GE(gap1, 0.2);
    EXPECT_GT(gap2, 1.5 * gap1);
    EXPECT_GE(gap3, 0.5);
    EXPECT_LT(gap3, 0.7);

    // Only the URL changes and nothing is reset, so the same collector has to pick up the new
    // setting on a later attempt. Both events fit in one batch, hence the single request.
    ServiceSettings::Get().collectorUrl = server.Url("/collect");
    ASSERT_TRUE(RunUntil([&] { return AllDelivered(); }));
    auto requests = server.RequestsFor("/collect");
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(EventsOf(requests[0]).size(), 2u);
}

}  // namespace
}  // namespace Tovela::Test
