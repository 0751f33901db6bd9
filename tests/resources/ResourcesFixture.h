// The fixture of the resources tests: content made by the content build (`tovela-pack`) from a
// small source tree written by each test, installed into the writable data directory as the
// first start would, with the local manifest read and the asset bundle manager initialised.
//
// A `Ticker` stands in for the launcher: its per-frame tick advances the asset bundle manager,
// so frame tasks awaiting operations see them in the engine's frame order.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "launch/GloablVersionTool.h"
#include "launch/UpdateManager.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/web/WebTransfers.h"
#include "resources/AssetBundleMgr.h"
#include "support/EngineTestFixture.h"
#include "support/TestPictures.h"

namespace Tovela::Test {

namespace fs = std::filesystem;

// Stands in for the launcher's per-frame tick.
class Ticker : public Engine::Behaviour {
public:
    void Update() override {
        AssetBundleMgr::Tick();
        if (afterTick) afterTick();
    }
    std::function<void()> afterTick;
};

inline std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

class ResourcesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A folder of this process's own: another build running the same case at the same time
        // (two build folders of one tree) must not share the content tree.
        std::filesystem::remove_all(root_);
        root_ += "." + std::to_string(getpid());
        fs::create_directories(root_ / "persistent");
        fs::create_directories(root_ / "package");
        Engine::Application::SetPersistentDataPath((root_ / "persistent").string());
        Engine::Application::SetStreamingAssetsPath((root_ / "package").string());
        AssetBundleMgr::Clear();
        GloablVersionTool::Clear();
        source_ = root_ / "content";
        built_ = root_ / "built";
        WriteFile(source_ / "config.json", R"({"version":"1.0.0","openLog":true})");
        // Every package carries the loading screen; these tests never show it.
        WriteFile(source_ / "bundles/uiinit/bundle.json", "{}");
        WriteFile(source_ / "bundles/uiinit/uiinit.prefab.json",
                  R"({"format":1,"root":{"name":"uiinit","components":[{"type":"UIInitLoading"}]}})");
        ticker_ = Engine::GameObject::Create("Launcher")->AddComponent<Ticker>();
    }
    void TearDown() override {
        AssetBundleMgr::Clear();
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        GloablVersionTool::Clear();
        EngineTest::TearDown();
    }

    // --- the content source ---

    // A bundle folder; `settings` is the rest of its bundle.json (after the dependencies).
    void Bundle(const std::string& name, const std::vector<std::string>& dependencies = {},
                const std::string& settings = "") {
        std::string json = "{\"dependencies\":[";
        for (size_t i = 0; i < dependencies.size(); ++i) json += (i ? ",\"" : "\"") + dependencies[i] + "\"";
        json += "]" + (settings.empty() ? std::string() : "," + settings) + "}";
        WriteFile(source_ / "bundles" / name / "bundle.json", json);
    }
    void Asset(const std::string& bundle, const std::string& file, const std::string& content) {
        WriteFile(source_ / "bundles" / bundle / file, content);
    }
    void Picture(const std::string& bundle, const std::string& file, uint8_t red = 200) {
        Asset(bundle, file, Text(MakePng(4, 2, red, 10, 20)));
    }

    // Runs the content build over the source tree into `built_`.
    void Build() {
        std::string cmd = std::string(TOVELA_PACK) + " --no-progress build '" + source_.string() + "' '" +
                          built_.string() + "' > '" + (root_ / "pack.log").string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(root_ / "pack.log");
    }

    // Builds, copies the package into the writable data directory as the first start does, reads
    // the local manifest into the update manager and initialises the asset bundle manager.
    void Install() {
        Build();
        if (HasFatalFailure()) return;
        fs::copy(built_, persistent(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        auto local = GloablVersionTool::ReadLocalVersion(persistent().string());
        ASSERT_TRUE(local) << local.error();
        UpdateManager::Instance()->localVersionInfo = *local;
        AssetBundleMgr::LoadABPath = persistent().string();
        ASSERT_TRUE(AssetBundleMgr::Initialize());
        log_->Clear();
    }

    // Takes a bundle away from the install: its file and its local record.
    void Uninstall(const std::string& bundle) {
        fs::remove(persistent() / bundle);
        auto& local = UpdateManager::Instance()->localVersionInfo;
        local->RemoveIf([&](const VersionRecord& r) { return r.path == bundle; });
        local->CreateDict();
    }

    // Lays the built package out as an update server under `serverRoot` and points the update
    // manager's remote manifest and URL at it.
    void Publish(const std::string& serverRoot, const std::string& baseUrl) {
        std::string cmd = std::string(TOVELA_PACK) + " --no-progress publish '" + built_.string() + "' '" +
                          serverRoot + "' --platform Android > '" + (root_ / "publish.log").string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(root_ / "publish.log");
        auto remote = GloablVersionTool::ToRemoteVersionInfo(ReadFile(built_ / "versions.csv"));
        ASSERT_TRUE(remote) << remote.error();
        UpdateManager* um = UpdateManager::Instance();
        um->remoteVersionInfo = *remote;
        um->remoteUrl = baseUrl;
    }

    // --- the engine ---

    // Steps frames until `done` holds; false when it did not within `seconds` of real time (a
    // bound for a broken case, never a measurement). Between frames it waits for the local
    // server's sockets rather than spinning.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (int i = 0; i < 1000000 && std::chrono::steady_clock::now() < deadline; ++i) {
            if (done()) return true;
            Engine::Runtime::Get().Step();
            Engine::WebTransfers::Get().WaitForActivity(2);
        }
        return done();
    }

    fs::path persistent() const { return root_ / "persistent"; }
    bool IsOpen(const std::string& bundle) const { return AssetBundleMgr::GetLoadedAssetBundle(bundle) != nullptr; }
    std::vector<std::string> Requesters(const std::string& bundle) const {
        auto record = AssetBundleMgr::GetLoadedAssetBundle(bundle);
        return record ? record->requesterNameList : std::vector<std::string>{};
    }
    size_t OpenCount() const { return Engine::AssetBundle::GetAllLoadedAssetBundles().size(); }

    Engine::Log::Capture log_;
    fs::path source_;
    fs::path built_;
    Ticker* ticker_ = nullptr;
};

}  // namespace Tovela::Test
