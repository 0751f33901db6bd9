// A clean engine on the stepped clock (1/60 s) for the reel and fly-effect tests, with the
// script registrations in place so that component types are creatable by name.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundle/TemplateReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/lua/LuaEnv.h"
#include "support/LuaEval.h"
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

// A widget fixture with a script environment of its own, for the widgets as scripts meet them: a
// board template read from JSON and handed to Lua as the global `board`, and Lua run against it.
template <class Base>
class ScriptedWidgetsTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        env = std::make_unique<Engine::LuaEnv>();
    }
    void TearDown() override {
        env.reset();
        trees.clear();
        Base::TearDown();
    }
    std::string Eval(const std::string& code) { return Testing::EvalLua(*env, code); }
    // Reads a template, instantiates its first tree and sets it as `board`; the template must
    // hold one tree (null where it holds none).
    Engine::GameObject* LoadBoard(const char* json, const char* fileName) {
        std::string error;
        trees = Engine::TemplateReader::Read(json, fileName, nullptr, &error);
        EXPECT_EQ(trees.size(), 1u) << error;
        if (trees.empty()) return nullptr;
        Engine::GameObject* board = Engine::Object::Instantiate(trees[0].get());
        env->Global().Set("board", board);
        return board;
    }
    std::unique_ptr<Engine::LuaEnv> env;
    std::vector<std::shared_ptr<Engine::GameObject>> trees;
};

inline ::testing::AssertionResult Near(Engine::Vector3 got, Engine::Vector3 want, float eps = 1e-4f) {
    if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps && std::fabs(got.z - want.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x << ", "
                                         << want.y << ", " << want.z << ")";
}

}  // namespace Tovela::Test
