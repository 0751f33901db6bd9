// The demo from an empty writable directory to a clean exit, a second run on what the first
// installed, a script that raises, and an update server that is down; the sound of a run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "DemoFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/media/Texture2D.h"
#include "support/TestSounds.h"

namespace Tovela::Test {

namespace {

using Tovela::Test::ReadWav;

// Content paths fetched from the server's version folders ("1.0.1/lobby"), from its request log.
std::set<std::string> FilesFetched(const std::string& requests) {
    std::set<std::string> files;
    std::regex get(R"re("GET /version/Android/([^/ ?]+/[^ ?]+)(?:\?[^ ]*)? HTTP)re");
    for (std::sregex_iterator it(requests.begin(), requests.end(), get), end; it != end; ++it) {
        std::string path = (*it)[1];
        if (path.size() < 13 || path.compare(path.size() - 13, 13, "/versions.csv") != 0) files.insert(path);
    }
    return files;
}

// The label the loading screen gives a finished download of `bytes` (under 1 MiB).
std::string FinishedLabel(uint64_t bytes) {
    char label[64];
    std::snprintf(label, sizeof label, "100%%(%.2fKB/%.2fKB)", bytes / 1024.0, bytes / 1024.0);
    return label;
}

// Rows of `picture` (0 the bottom one) between the fractions `from` and `to` of its height
// that hold more than one colour: text or a widget drawn across a plain background.
std::vector<int> RowsWithMarks(const fs::path& picture, float from, float to) {
    auto texture = Engine::Texture2D::Create();
    std::string bytes = ReadFile(picture);
    if (!texture->LoadImage(bytes)) return {-1};
    std::vector<int> rows;
    const int w = texture->width(), h = texture->height();
    for (int y = static_cast<int>(from * h); y < static_cast<int>(to * h); ++y) {
        const Engine::Color first = texture->GetPixel(0, y);
        for (int x = 1; x < w; ++x)
            if (!(texture->GetPixel(x, y) == first)) {
                rows.push_back(y);
                break;
            }
    }
    return rows;
}

}  // namespace

TEST_F(DemoTest, AFreshRunCopiesUpdatesStartsTheScriptsDownloadsTheGameAndQuits) {
    PackAndPublish();
    const std::string sound = (root_ / "demo.wav").string();
    RunResult r = Play({"--fresh", "--audio-out", sound});
    ASSERT_EQ(r.exitCode, 0) << r.all();

    // What the update must bring: every file of 1.0.1 that differs from the package, except
    // the game, which only the lobby's download fetches.
    auto shipped = Manifest(Package() / "versions.csv");
    auto remote = ServerManifest("1.0.1");
    ASSERT_TRUE(shipped && remote);
    uint64_t updateBytes = 0;
    std::set<std::string> changed, game;
    for (const auto& f : remote->FileInfos()) {
        auto s = shipped->GetVersionFileInfo(f->path);
        if (IsGameFile(f->path)) game.insert(f->version + "/" + f->path);
        else if (!s || s->md5 != f->md5) {
            changed.insert(f->version + "/" + f->path);
            updateBytes += f->size;
        }
    }
    ASSERT_FALSE(game.empty());
    ASSERT_FALSE(changed.empty());

    EXPECT_TRUE(InOrder(r.out, {"config.bytes不存在，需要拷贝", "写入copy verison1.0.0",
                                "[loading] waiting for the update server...", "need update size =",
                                FinishedLabel(updateBytes) + "  Downloading the latest content...", "StarGame",
                                "[GameMain] Start: update mode = all", "[GameMain] loading screen closed",
                                "[GameMain] Lobby of content 1.0.1",
                                "[GameMain] lobby music: lobby_music playing (8.0 s, looping)",
                                "[GameMain] lobby text: Welcome to the Tovela lobby (content 1.0.1): keno is in!",
                                "[GameMain] lobby picture: banner.png loaded",
                                "[GameMain] server offers content 1.0.1 to channel 10000",
                                "[GameMain] game_keno needs ", "[GameMain] game_keno downloaded",
                                "[GameMain] keno round: 3 hits, pays 5", "[GameMain] keno picture: ball loaded",
                                "[GameMain] keno win: 24 sparks in the air", "[GameMain] keno win: the ball's spin is done",
                                "[GameMain] keno win: piece shown, ball bounce",
                                "[GameMain] game_slot needs ", "[GameMain] game_slot downloaded",
                                "[GameMain] playing game_slot"}));
    // The slot game: the grid its creator built, the result the script decided, the winners'
    // overlays, the win label's flight to the balance, and where every symbol came to rest.
    EXPECT_TRUE(InOrder(r.out, {"[Slot] board built: 5 reels x 3 symbols, reel width 120, symbol height 120",
                                "[Slot] spin: bet 10, balance 990",
                                "[Slot] Reel_1 stopped: Symbol_1=bar Symbol_2=seven Symbol_3=cherry\n",
                                "[Slot] Reel_5 stopped: Symbol_1=bar Symbol_2=cherry Symbol_3=bell\n",
                                "[Slot] all reels stopped; the pay table shows in 0.3 s",
                                "[Slot] win: 3 x seven on the middle row pays 50",
                                "[Slot] overlay on Reel_1/Symbol_2 plays win (track 1, looping true)",
                                "[Slot] overlay on Reel_3/Symbol_2 plays win (track 1, looping true)",
                                "[Slot] win label landed on the balance at (250, 220): balance 1040\n",
                                "[Slot] Reel_1 at x=0: symbols at y=0,120,240\n",
                                "[Slot] Reel_2 at x=120: symbols at y=0,120,240\n",
                                "[Slot] Reel_3 at x=240: symbols at y=0,120,240\n",
                                "[Slot] Reel_4 at x=360: symbols at y=0,120,240\n",
                                "[Slot] Reel_5 at x=480: symbols at y=0,120,240\n", "[Slot] done",
                                "[GameMain] game_slot played",
                                "[GameMain] timer tick 1: click", "[GameMain] timer tick 2: click",
                                "[GameMain] timer tick 3: click",
                                "[GameMain] all done, quitting", "[GameMain] OnApplicationQuit",
                                "tovela-player: the scripts quit the app after "}));
    // The lobby's lucky wheel rests within a degree of the prize's angle (segment 3: 135).
    std::smatch rest;
    ASSERT_TRUE(std::regex_search(
        r.out, rest, std::regex(R"(\[GameMain\] lucky wheel: at rest ([0-9.]+) degrees clockwise, state 4: prize 500 coins)")))
        << r.out;
    EXPECT_NEAR(std::stod(rest[1]), 135.0, 1.0);
    // Keno's draw: one "ballout" per ball, each ball in its slot, one ball width (48) apart leftwards.
    EXPECT_TRUE(InOrder(r.out, {"[GameMain] keno round: 3 hits, pays 5", "[GameMain] keno draw: 5 ball pictures",
                                "speed = ", "localScale = 1", "[GameMain] keno ball 5 in its slot: ball_0 at x=140",
                                "[GameMain] keno ball 17 in its slot: ball_1 at x=92",
                                "[GameMain] keno ball 70 in its slot: ball_5 at x=-100",
                                "[GameMain] keno draw: 6 balls in their slots, 6 \"ballout\" sounds",
                                "[GameMain] keno picture: ball loaded"}));
    // Plinko: five balls of the server's outcomes, each touching one peg per line and landing
    // in the slot asked for, two of them through the bonus peg.
    EXPECT_TRUE(InOrder(r.out, {"[GameMain] playing game_plinko",
                                "[Plinko] board built: 8 lines, 36 pegs, top peg 1_1, bonus peg 5_3",
                                "[Plinko] all 5 balls landed: slots 3 6 1 5 4, 2 through the bonus peg",
                                "[GameMain] game_plinko played", "[GameMain] timer tick 1: click"}));
    std::regex landed(R"(\[Plinko\] ball (\d+) landed in slot (\d+) \(asked (\d+)\) after (\d+) pegs(, through the bonus peg)?)");
    int balls = 0, throughBonus = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), landed), end; it != end; ++it, ++balls) {
        EXPECT_EQ((*it)[2], (*it)[3]) << it->str();
        EXPECT_EQ((*it)[4], "8") << it->str();
        if ((*it)[5].matched) ++throughBonus;
    }
    EXPECT_EQ(balls, 5);
    EXPECT_EQ(throughBonus, 2);
    // Each step ran once although the game's check answers again after its download.
    EXPECT_EQ(r.out.find("timer tick 1"), r.out.rfind("timer tick 1"));
    EXPECT_EQ(r.out.find("[Slot] spin"), r.out.rfind("[Slot] spin"));
    EXPECT_EQ(r.out.find("[panel]"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;

    // Once the lobby runs the loading screen is gone: nothing is drawn across the lobby's
    // picture where the loading screen's status line and bar stood.
    EXPECT_EQ(RowsWithMarks(Data() / "shots/lobby.png", 0.05f, 0.2f), std::vector<int>{});

    ExpectInstalled("1.0.1");
    std::set<std::string> expected = changed;
    expected.insert(game.begin(), game.end());
    EXPECT_EQ(FilesFetched(server_->Requests()), expected);

    // The sound of the run: one 48 kHz stereo frame per 1/60 s of the stepped clock, silent
    // while the client boots, the lobby's music (and its clicks) once the scripts run.
    std::smatch quit, wrote;
    ASSERT_TRUE(std::regex_search(r.out, quit, std::regex(R"(quit the app after (\d+) frames)")));
    ASSERT_TRUE(std::regex_search(r.out, wrote, std::regex(R"(tovela-player: wrote ([0-9.]+) s of sound to (.*))")));
    EXPECT_EQ(wrote[2], sound);
    auto wav = ReadWav(sound);
    ASSERT_EQ(wav.rate, 48000);
    ASSERT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.frames(), std::stoll(quit[1]) * 800);
    EXPECT_TRUE(std::all_of(wav.samples.begin(), wav.samples.begin() + 2 * 800, [](int16_t s) { return s == 0; }));
    double energy = 0;
    for (int16_t s : wav.samples) energy += static_cast<double>(s) * s;
    EXPECT_GT(std::sqrt(energy / static_cast<double>(wav.samples.size())), 300.0) << "the music is there";
}

TEST_F(DemoTest, ASecondRunEndsWithEverythingStillInstalled) {
    PackAndPublish();
    ASSERT_EQ(Play({"--fresh"}).exitCode, 0);

    RunResult r = Play();
    ASSERT_EQ(r.exitCode, 0) << r.all();
    EXPECT_TRUE(InOrder(r.out, {"StarGame", "[GameMain] Lobby of content 1.0.1", "[GameMain] keno round: 3 hits, pays 5",
                                "[GameMain] OnApplicationQuit"}));
    ExpectInstalled("1.0.1");
}

// The first-start check compares the version shipped in the package, not the one an update
// wrote into the installed configuration; otherwise a boot after an update would find "1.0.1"
// newer than the copy marker "1.0.0", copy the shipped 1.0.0 content over the installed 1.0.1,
// drop the game from the local manifest and download it all again.
TEST_F(DemoTest, ASecondRunFindsTheInstalledContentCurrent) {
    PackAndPublish();
    ASSERT_EQ(Play({"--fresh"}).exitCode, 0);
    size_t requestsBefore = server_->Requests().size();

    RunResult r = Play();
    ASSERT_EQ(r.exitCode, 0) << r.all();
    EXPECT_TRUE(InOrder(r.out, {"no need update", "StarGame", "[GameMain] game_keno is installed and current",
                                "[GameMain] game_slot is installed and current", "[Slot] done",
                                "[GameMain] game_plinko is installed and current", "[Plinko] all 5 balls landed",
                                "[GameMain] OnApplicationQuit"}));
    EXPECT_EQ(r.out.find("写入copy verison"), std::string::npos) << "the shipped content was copied again:\n" << r.out;
    EXPECT_EQ(FilesFetched(server_->Requests().substr(requestsBefore)), std::set<std::string>{});
    ExpectInstalled("1.0.1");
}

TEST_F(DemoTest, AScriptThatRaisesEndsTheRunWithAReasonAndKeepsTheUpdate) {
    PackAndPublish([](const fs::path& tree) {
        WriteFile(tree / "lua/Start/Lua/GameMain.lua", R"(GameMain = {}
function GameMain.Start(mode)
    print("[GameMain] raising soon")
    local url = Tovela.UpdateManager.Instance:GetRemotePlatformPath() .. "/version.txt"
    Tovela.HttpTool.Instance:HttpGet(url, function() error("the lobby table is broken") end, function() end)
end
)");
    });
    RunResult r = Play({"--fresh"});
    EXPECT_EQ(r.exitCode, 1) << r.all();
    EXPECT_TRUE(InOrder(r.out, {"[GameMain] raising soon", "tovela-player: stopped: a script error reached the host"}));
    EXPECT_NE(r.err.find("the lobby table is broken"), std::string::npos) << r.err;
    // The update that landed before the error stays whole (the game was never asked for).
    ExpectInstalled("1.0.1", false);
}

TEST_F(DemoTest, WithTheServerDownTheErrorPanelRetriesUntilTheTimeLimit) {
    PackAndPublish();
    server_->Stop();
    struct Language {
        int id;  // 0: none stored
        std::string panel;
    };
    const std::vector<Language> languages = {
        {0, "Network error. Please check your connection and try again.  [OK]"},
        {2, "Erro de rede. Verifique sua conexão e tente novamente.  [OK]"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE("language " + std::to_string(language.id));
        fs::remove_all(Data());
        if (language.id) {
            // What the scripts store when the player picks a language.
            Engine::Application::SetPersistentDataPath(Data().string());
            fs::create_directories(Data());
            Engine::PlayerPrefs::SetInt("languageid", language.id);
            Engine::PlayerPrefs::Close();
        }
        RunResult r = Play({"--seconds", "8", "--auto-confirm", "0.5"});
        EXPECT_EQ(r.exitCode, 3) << r.all();
        const std::string panel = "[panel] " + language.panel + "\n";
        EXPECT_TRUE(InOrder(r.out, {"[loading] waiting for the update server...", panel,
                                    "[panel] confirm pressed", "[loading] waiting for the update server...", panel,
                                    "[panel] confirm pressed",
                                    "tovela-player: stopped: the limit of 8.0 s ran out before the scripts quit "
                                    "(the loading screen's panel came up "}));
        EXPECT_EQ(r.out.find("StarGame"), std::string::npos);
        // The first-start copy stands complete; nothing half-downloaded replaced it.
        auto local = Manifest(Data() / "versions.csv");
        ASSERT_TRUE(local);
        EXPECT_EQ(local->version, "1.0.0");
        for (const auto& f : local->FileInfos()) {
            auto md5 = Md5::OfFile((Data() / f->path).string());
            ASSERT_TRUE(md5) << f->path;
            EXPECT_EQ(md5.value(), f->md5) << f->path;
            EXPECT_EQ(fs::file_size(Data() / f->path), f->size) << f->path;
        }
    }
}

}  // namespace Tovela::Test
