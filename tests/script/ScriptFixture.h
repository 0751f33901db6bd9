// A clean engine with a writable bundle root, and helpers to build Lua bundles as the content
// build writes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/LuaEval.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaManager.h"

namespace Tovela::Testing {

inline bool LogHas(Engine::CaptureSink& sink, const std::string& part) {
    for (auto& l : sink.Lines())
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Runtime::Get().Reset();
        Engine::Runtime::Get().UseSteppedClock(1.0 / 50);
        root = std::filesystem::path(TOVELA_BINARY_DIR) / "test-tmp" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "luabytes");
        AssetBundleMgr::LoadABPath = root.string();
        AssetBundleMgr::SimulateAssetBundleInEditor = false;
        LuaManager::onEnvironmentCreated = nullptr;
    }
    void TearDown() override {
        if (LuaManager::HasInstance()) LuaManager::Instance()->Reset();
        LuaManager::abDict.clear();
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        Engine::Runtime::Get().Reset();
    }
    // A Lua bundle for the folder `key` with scripts by module path ("Start/Lua/GameMain").
    void WriteLuaBundle(const std::string& key, const std::map<std::string, std::string>& scripts) {
        Engine::BundleWriter w(key);
        for (auto& [path, source] : scripts)
            w.AddAsset("assets/luabytes/" + path + ".lua.bytes", Engine::AssetKind::TextAsset,
                       std::vector<uint8_t>(source.begin(), source.end()));
        std::string error;
        ASSERT_TRUE(w.WriteToFile((root / "luabytes" / key).string(), &error)) << error;
    }
    // Runs Lua in the host's environment and gives back tostring() of the first result.
    std::string Eval(const std::string& code) {
        auto* env = LuaManager::Instance()->GetLuaEnv();
        if (!env) return "<no environment>";
        return EvalLua(*env, code);
    }
    std::filesystem::path root;
};

// A ScriptFixture whose host has started a game with an empty GameMain, for tests that only
// evaluate Lua against the registrations.
class StartedScriptFixture : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        WriteLuaBundle("start", {{"Start/Lua/GameMain", "GameMain = {Start = function() end}"}});
        LuaManager::Instance()->StartGame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Runtime::Get().Step();
    }
};

}  // namespace Tovela::Testing
