// A content source tree written by the test itself, and helpers to read what the build made.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/bundle/BundleFixtures.h"

namespace Tovela::Test {

class PackTest : public ::testing::Test {
public:
    void SetUp() override {
        src_ = dir_.path() / "src";
        out_ = dir_.path() / "out";
    }

    void Write(const std::string& rel, const std::string& text) { WriteBytes(src_ / rel, Bytes(text)); }
    void WriteRaw(const std::string& rel, const std::vector<uint8_t>& bytes) { WriteBytes(src_ / rel, bytes); }

    // A small game: boot scripts, a lobby atlas cut into sprites, a game bundle whose template
    // uses a lobby sprite, loose files (one with a name that needs quoting) and a shipped-only file.
    void WriteSampleTree(const std::string& version = "1.0.0") {
        Write("config.json", R"({"channel": 10000, "version": ")" + version +
                                 R"(", "gameParam": "all", "updateUrl": "http://127.0.0.1:1", "updateUrls": [], "openLog": true})");
        Write("lua/Start/Lua/GameMain.lua", "GameMain = {}\nfunction GameMain.Start(p) return p end\n");
        Write("lua/Game_Keno/Rules.lua", "return { rows = 8 }\n");
        Write("lua/config.lua", "return 1\n");
        Write("lua/.vscode/settings.lua", "ignored");
        WriteRaw("bundles/lobby/common/atlas.png", MakePng(8, 4, 255, 0, 0));
        Write("bundles/lobby/common/bundle.json",
              R"({"sprites": {"atlas.png": {"coin": [0, 0, 4, 4], "gem": {"rect": [4, 0, 4, 4], "pivot": [0.5, 0]}}}})");
        Write("bundles/lobby/common/atlas.png.meta", "editor leftovers");
        Write("bundles/game_keno/ui/bundle.json", R"({"pictures": "sprite"})");
        WriteRaw("bundles/game_keno/ui/bg.png", MakePng(2, 2, 0, 0, 255));
        Write("bundles/game_keno/ui/rules.txt", "rules");
        Write("bundles/game_keno/ui/Ball.prefab.json", R"({"format": 1, "root": {"name": "Ball",
            "components": [{"type": "Spinner", "fields": {"speed": 4,
                "icon": {"asset": "coin", "kind": "sprite", "bundle": "lobby/common"},
                "script": {"asset": "rules", "kind": "text"}}}]}})");
        Write("bundles/game_keno/ui/Board.scene.json", R"({"format": 1, "roots": [{"name": "Board"}]})");
        Write("files/odd, \"name\" 文件.txt", "odd");
        Write("files/data/table.json", "{}");
        Write("package/adjust/token.txt", "event map");
        WriteLoadingScreen();
    }

    // The loading screen every package needs: the bundle "uiinit" with its template.
    void WriteLoadingScreen() {
        Write("bundles/uiinit/bundle.json", "{}");
        Write("bundles/uiinit/uiinit.prefab.json",
              R"({"format": 1, "root": {"name": "uiinit", "components": [{"type": "UIInitLoading", "fields": {}}]}})");
    }

    std::filesystem::path Src() const { return src_; }
    std::filesystem::path Out() const { return out_; }
    std::string Read(const std::filesystem::path& p) const {
        auto bytes = ReadBytes(p);
        return std::string(bytes.begin(), bytes.end());
    }

    // Every file of a tree with its bytes, for comparing two builds.
    static std::map<std::string, std::vector<uint8_t>> Snapshot(const std::filesystem::path& root) {
        std::map<std::string, std::vector<uint8_t>> files;
        for (auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_regular_file()) files[e.path().lexically_relative(root).generic_string()] = ReadBytes(e.path());
        return files;
    }

    // Runs a command and gives its exit code and combined output.
    static int Run(const std::string& command, std::string* output) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
        output->clear();
        char buffer[4096];
        size_t n;
        while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output->append(buffer, n);
        int status = pclose(pipe.release());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ScratchDir dir_;
    std::filesystem::path src_, out_;
};

}  // namespace Tovela::Test
