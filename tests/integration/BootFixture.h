// A client booting for real: a package folder with the loading screen bundle, content and a
// configuration; a local update server; and the first scene with the launcher, whose first
// frame starts the boot.
#pragma once

#include "launch/LaunchFixture.h"
#include "launch/LoadingScreenFixture.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/engine/Log.h"
#include "script/ScriptApi.h"

namespace Tovela::Test {

class BootTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        ASSERT_TRUE(server_.IsRunning());
        // The whole client: the script API registers the Lua host as the launcher's script host.
        ScriptApi::RegisterAll();
        log_ = std::make_unique<Engine::Log::Capture>();
        MakeShippedContent();
    }
    void TearDown() override {
        log_.reset();
        AssetBundleMgr::Reset();
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        LaunchTest::TearDown();
    }
    void MakeShippedContent() {
        // The shipped loading screen is content like any other file.
        std::string scratch = (root_ / "scratch").string();
        std::filesystem::create_directories(scratch);
        WriteLoadingScreenBundle(scratch);
        shipped_ = {{"uiinit", ReadBytes(scratch + "/uiinit"), ""},
                    {"logo.png", TinyPng(), ""},
                    {"bg.png", TinyPng(), ""},
                    {"lobby/main", std::string(2000, 'L'), ""},
                    {"luabytes/start", "print('start')", ""}};
    }

    std::string Config(const std::string& extra = R"("gameParam": "all")") const {
        return R"({"channel": 1, "version": "1.0.0", "openLog": true, "adJustToken": "", "updateUrls": [")" +
               server_.BaseUrl() + "\"], " + extra + "}";
    }
    void Ship(const std::string& config) { WritePackage(Package(), "1.0.0", shipped_, config); }
    // The server's newest version: the shipped content with `changes` applied.
    std::vector<Content> Serve(const std::string& version, std::vector<Content> changes) {
        std::vector<Content> files = shipped_;
        files.push_back({"config.bytes", Config(), "1.0.0"});
        for (auto& c : changes) {
            bool replaced = false;
            for (auto& f : files) {
                if (f.path == c.path) {
                    f = c;
                    replaced = true;
                }
            }
            if (!replaced) files.push_back(c);
        }
        for (auto& f : files)
            if (f.version.empty()) f.version = version;
        Publish(server_, version, files);
        PublishVersionList(server_, R"([{"channel": 1, "version": ")" + version + "\"}]");
        return files;
    }

    void StartClient() { scene_ = FirstScene::Build(true); }
    bool ReachesScripts(double seconds = 30) {
        return RunUntil([&] { return (*log_)->Contains("StarGame"); }, 200000, seconds);
    }
    bool Shows(const std::string& line) const { return (*log_)->Contains(line); }
    size_t Count(const std::string& line) const { return (*log_)->Count(line); }
    size_t Index(const std::string& line) const {
        auto lines = (*log_)->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == line) return i;
        return std::string::npos;
    }
    size_t IndexStartingWith(const std::string& prefix) const {
        auto lines = (*log_)->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.rfind(prefix, 0) == 0) return i;
        return std::string::npos;
    }
    // The network-error panel is up (not merely the template's panel before its first frame).
    bool ErrorPanelShown() const {
        auto* ui = Screen();
        return ui && ui->tipsPanel->activeSelf() && ui->panelTips->text() == "Network error, please retry";
    }
    bool WaitForErrorPanel() { return RunUntil([&] { return ErrorPanelShown(); }, 200000, 30); }
    UIInitLoading* Screen() const { return scene_.launch ? scene_.launch->uiLoading.Get() : nullptr; }

    void ExpectInstalled(const std::vector<Content>& files, const std::string& version) {
        auto parsed = VersionInfo::Parse(ReadBytes(Persistent() + "/versions.csv"), true);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(parsed.info->version, version);
        for (const auto& f : files) {
            EXPECT_EQ(ReadBytes(Persistent() + "/" + f.path), f.bytes) << f.path;
            auto record = parsed.info->GetVersionFileInfo(f.path);
            ASSERT_TRUE(record) << f.path;
            EXPECT_EQ(record->md5, FileDigest::Md5(f.bytes)) << f.path;
        }
    }

    FaultServer server_;
    FirstScene scene_;
    std::vector<Content> shipped_;
    std::unique_ptr<Engine::Log::Capture> log_;
};

}  // namespace Tovela::Test
