// A clean engine on a stepped clock of a quarter second per frame (so tween values at chosen
// frames are exact), every tween killed and every tween setting restored around each test.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/tween/Tweens.h"
#include "support/EngineTestFixture.h"

namespace Tovela::Test {

// True when a captured line holds `fragment`.
inline bool Logged(Engine::CaptureSink& sink, const std::string& fragment) {
    for (const auto& l : sink.Lines())
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
inline size_t LoggedCount(Engine::CaptureSink& sink, const std::string& fragment) {
    size_t n = 0;
    for (const auto& l : sink.Lines()) n += l.text.find(fragment) != std::string::npos;
    return n;
}

class TweenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Runtime::Get().UseSteppedClock(0.25);
        Engine::Tweens::Clear();
    }
    void TearDown() override {
        Engine::Tweens::Clear();
        EngineTest::TearDown();
    }
    // What happened, in order, for tests that check callback order.
    std::vector<std::string> events;
    auto Note(std::string what) {
        return [this, what = std::move(what)] { events.push_back(what); };
    }
};

}  // namespace Tovela::Test
