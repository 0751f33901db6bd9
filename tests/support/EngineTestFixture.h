// A GoogleTest fixture that gives each test a clean engine: every object destroyed, a stepped
// clock of 1/60 s, and fresh writable and package directories under a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Runtime.h"

namespace Tovela::Test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& rt = Engine::Runtime::Get();
        rt.Reset();
        rt.UseSteppedClock(1.0 / 60.0);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() / "tovela-tests" /
                (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "persistent");
        std::filesystem::create_directories(root_ / "package");
        Engine::Application::SetPersistentDataPath((root_ / "persistent").string());
        Engine::Application::SetStreamingAssetsPath((root_ / "package").string());
        Engine::Application::SetDataPath((root_ / "data").string());
        Engine::Application::SetTemporaryCachePath((root_ / "cache").string());
    }
    void TearDown() override {
        Engine::Runtime::Get().Reset();
        Engine::PlayerPrefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // Runs n frames.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Runtime::Get().Step();
    }
    std::filesystem::path root_;
};

}  // namespace Tovela::Test
