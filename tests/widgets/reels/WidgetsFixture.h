// A clean engine on the stepped clock (1/60 s) for the reel and fly-effect tests, with the
// script registrations in place so that component types are creatable by name.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "script/ScriptApi.h"

namespace Tovela::Test {

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptApi::RegisterAll();
        Engine::Runtime::Get().Reset();
        Engine::Runtime::Get().UseSteppedClock(1.0 / 60.0);
        Engine::Random::InitState(20);
    }
    void TearDown() override { Engine::Runtime::Get().Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Runtime::Get().Step();
    }
};

inline ::testing::AssertionResult Near(Engine::Vector3 got, Engine::Vector3 want, float eps = 1e-4f) {
    if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps && std::fabs(got.z - want.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x << ", "
                                         << want.y << ", " << want.z << ")";
}

}  // namespace Tovela::Test
