// Shared pieces of the launch tests: content laid out as the content build and the update
// server lay it out (package folder, server tree, installed folder), the first scene, and a
// bounded frame pump.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "launch/DownLoadGame.h"
#include "launch/GameLaunch.h"
#include "launch/GloablVersionTool.h"
#include "launch/InitDownLoadGame.h"
#include "launch/LaunchSettings.h"
#include "launch/UpdateManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/web/WebTransfers.h"
#include "resources/AssetBundleMgr.h"
#include "support/EngineTestFixture.h"
#include "support/FaultServer.h"
#include "util/CsvText.h"
#include "util/FileDigest.h"

namespace Tovela::Test {

// One content file: where it lies, its bytes, and the version folder the manifest names.
struct Content {
    std::string path;
    std::string bytes;
    std::string version;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ManifestCsv(const std::string& version, const std::vector<Content>& files) {
    VersionInfo info;
    info.version = version;
    for (const auto& f : files)
        info.AddFileInfo(std::make_shared<VersionFileInfo>(f.path, FileDigest::Md5(f.bytes), f.bytes.size(),
                                                           f.version.empty() ? version : f.version));
    return std::string(CsvText::kBom) + info.CreateCsvFile();
}

// The server tree: version/<platform>/<version>/{versions.csv, files...}.
inline void Publish(FaultServer& server, const std::string& version, const std::vector<Content>& files) {
    server.WriteFile("version/Android/" + version + "/versions.csv", ManifestCsv(version, files));
    for (const auto& f : files)
        server.WriteFile("version/Android/" + (f.version.empty() ? version : f.version) + "/" + f.path, f.bytes);
}

inline void PublishVersionList(FaultServer& server, const std::string& json) {
    server.WriteFile("version/Android/version.txt", json);
}

// What a package ships: the files, "versions.csv", "FileInfos.txt" (manifest last) and the
// configuration.
inline void WritePackage(const std::string& dir, const std::string& version, const std::vector<Content>& files,
                         const std::string& configJson) {
    std::vector<Content> all = files;
    all.push_back({"config.bytes", configJson, version});
    std::string list = "[";
    for (const auto& f : all) {
        WriteBytes(dir + "/" + f.path, f.bytes);
        auto slash = f.path.find_last_of('/');
        std::string folder = slash == std::string::npos ? "" : f.path.substr(0, slash);
        list += "{\"path\":\"" + folder + "\",\"pathName\":\"" + f.path + "\"},";
    }
    list += "{\"path\":\"\",\"pathName\":\"versions.csv\"}]";
    WriteBytes(dir + "/versions.csv", ManifestCsv(version, all));
    WriteBytes(dir + "/FileInfos.txt", list);
}

// What an earlier run installed: the files and the local manifest.
inline void Install(const std::string& dir, const std::string& version, const std::vector<Content>& files) {
    for (const auto& f : files) WriteBytes(dir + "/" + f.path, f.bytes);
    WriteBytes(dir + "/versions.csv", ManifestCsv(version, files));
}

// Runs frames until `done` holds; false when the frame or wall-clock budget ran out first.
// Between frames it waits (briefly) for the web transfers, so a frame budget is not used up
// while the server is still answering.
inline bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000, double maxSeconds = 30) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        Engine::Runtime::Get().Step();
        Engine::WebTransfers::Get().WaitForActivity(2);
    }
    return done();
}

// The first scene as the player builds it: the launcher with its canvas and canvas scaler,
// the update manager on a child with its launch-time driver and the game download template,
// and the "Reporter" object. Without `withLauncher` the parent carries no launcher, for tests
// that drive the update manager alone.
struct FirstScene {
    Engine::GameObject* root = nullptr;
    GameLaunch* launch = nullptr;
    Engine::CanvasScaler* scaler = nullptr;
    UpdateManager* manager = nullptr;
    InitDownLoadGame* initDownLoad = nullptr;
    Engine::GameObject* reporter = nullptr;
    std::shared_ptr<Engine::GameObject> gameTemplate;

    static FirstScene Build(bool withLauncher = true) {
        FirstScene s;
        s.root = Engine::RectTransform::Create("GameLaunch")->gameObject();
        s.root->AddComponent<Engine::Canvas>();
        s.scaler = s.root->AddComponent<Engine::CanvasScaler>();
        auto* managerObject = Engine::GameObject::Create("UpdateManager", s.root->transform());
        s.gameTemplate = Engine::GameObject::CreateTemplate("DownLoadGame");
        s.gameTemplate->AddComponent<DownLoadGame>();
        s.initDownLoad = managerObject->AddComponent<InitDownLoadGame>();
        if (withLauncher) {
            s.launch = s.root->AddComponent<GameLaunch>();
            s.launch->scaler = s.scaler;
        }
        s.manager = managerObject->AddComponent<UpdateManager>();
        s.manager->initDownLoadGame = s.initDownLoad;
        s.manager->downLoadGameTem = s.gameTemplate->GetComponent<DownLoadGame>();
        s.reporter = Engine::GameObject::Create("Reporter");
        return s;
    }
};

// An engine test with the launch layer's process state reset and a server to talk to.
class LaunchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GloablVersionTool::Clear();
        LaunchSettings::Restore();
        AssetBundleMgr::SimulateAssetBundleInEditor = false;
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    }
    void TearDown() override {
        GloablVersionTool::Clear();
        EngineTest::TearDown();
    }
    std::string Persistent() const { return Engine::Application::persistentDataPath(); }
    std::string Package() const { return Engine::Application::streamingAssetsPath(); }
};

}  // namespace Tovela::Test
