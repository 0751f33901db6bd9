// A clean engine for the services: default settings, no backend from an earlier case, and the
// shared journal closed, so each case starts with an empty journal in its own data directory.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Runtime.h"
#include "platform/services/AttributionBackend.h"
#include "platform/services/MessagingBackend.h"
#include "platform/services/ServiceJournal.h"
#include "platform/services/ServiceSettings.h"
#include "platform/web/WebTransfers.h"
#include "support/EngineTestFixture.h"

namespace Tovela::Test {

class ServicesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetServices();
    }
    void TearDown() override {
        ResetServices();
        EngineTest::TearDown();
    }
    static void ResetServices() {
        Engine::AttributionServices::Reset();
        Engine::MessagingServices::Reset();
        Engine::ServiceJournal::CloseShared();
        Engine::ServiceSettings::Restore();
    }

    // Runs frames until `done` holds; false when the budget ran out first. Between frames it
    // waits briefly for web transfers, or lets other threads (a backend's) run, so frames are not
    // used up while they work.
    static bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000, double maxSeconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            Engine::Runtime::Get().Step();
            auto& transfers = Engine::WebTransfers::Get();
            if (transfers.activeCount() + transfers.queuedCount() > 0) transfers.WaitForActivity(2);
            else std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    static std::vector<Engine::JournalEvent> JournalEvents() {
        auto events = Engine::ServiceJournal::Get().Events();
        EXPECT_TRUE(events.ok()) << events.error();
        return events.ok() ? events.value() : std::vector<Engine::JournalEvent>{};
    }
    static std::vector<Engine::JournalCall> JournalCalls() {
        auto calls = Engine::ServiceJournal::Get().Calls();
        EXPECT_TRUE(calls.ok()) << calls.error();
        return calls.ok() ? calls.value() : std::vector<Engine::JournalCall>{};
    }
    static std::string Detail(const Engine::TextPairs& pairs, const std::string& key) {
        for (const auto& [k, v] : pairs)
            if (k == key) return v;
        return "<absent>";
    }
};

}  // namespace Tovela::Test
