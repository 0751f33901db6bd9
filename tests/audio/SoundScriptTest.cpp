// Sound as the scripts see it: the resources manager's sound getters, the sound player's
// operations and fields, audio sources, clips and the listener, all called from Lua.
#include "SoundFixture.h"
#include "platform/audio/AudioListener.h"
#include "support/LuaEval.h"
#include "script/LuaManager.h"

namespace Tovela {
namespace {

// Puts a started Lua environment on top of the sound player fixture, so a test can run a chunk
// through Eval, compare the string it returns, and then inspect the same native singletons from
// C++.
class SoundScriptTest : public Test::SoundPlayerTest {
protected:
    void SetUp() override {
        SoundPlayerTest::SetUp();
        Tovela::Test::WriteFile(source_ / "lua/Start/Lua/GameMain.lua", "GameMain = {Start = function() end}\n");
        // An ASSERT inside a helper returns only from that helper; this macro makes SetUp stop
        // too. The test body is then skipped, but TearDown still runs, so Dispose can be reached
        // without StartGame.
        ASSERT_NO_FATAL_FAILURE(Content());
        ASSERT_TRUE(Player());
        LuaManager::Instance()->StartGame();
        ASSERT_TRUE(LuaManager::Instance()->GetLuaEnv());
    }
    void TearDown() override {
        LuaManager::Instance()->Dispose();
        // The listener's volume is static and the test sets it to 0.5; without this, later tests
        // in the process would inherit it.
        Engine::AudioListener::SetVolume(1);
        SoundPlayerTest::TearDown();
    }
    std::string Eval(const std::string& code) {
        return Testing::EvalLua(*LuaManager::Instance()->GetLuaEnv(), code);
    }
};

TEST_F(SoundScriptTest, ScriptsGetClipsAndDriveThePlayerAndItsSources) {
    EXPECT_EQ(Eval(R"(
        local RM = Tovela.ResourcesManager.Instance
        local got
        RM:GetSoundSync("game/sfx", "win", function(clip, name)
            got = string.format("%s %s %d %d %.2f %d", name, clip.name, clip.frequency, clip.channels, clip.length, clip.loadType)
        end, "Lua")
        local direct = RM:GetSound("lobby/music", "theme", "Lua")
        return got .. " | " .. direct.loadType .. " " .. tostring(RM:GetSound("game/sfx", "nothing", "Lua")))"),
              "win win 44100 1 1.00 0 | 2 nil");

    // Lua lists count from 1. PlayGameSound occupies the first source and PlayClicp the second, so
    // the third is idle; GetIdleSource must be asked before StopSound ends the first. Stopping
    // "coin" ends the clip "Coin", so the match ignores case.
    EXPECT_EQ(Eval(R"(
        local m = Tovela.SoundPlayerManager.Instance
        m:PlayGameSound("game/sfx", "Coin")
        local first = m.gameSourceList[1]
        local wasPlaying = first.isPlaying
        local cached = m.dict["game/sfx"]["Coin"]
        m:PlayClicp(m.gameSourceList[2], cached, "Coin")
        local idle = m:GetIdleSource()
        m:StopSound("coin")
        return string.format("%s %s %s %s %s %s", tostring(wasPlaying), first.clip.name, cached.name,
            tostring(idle == m.gameSourceList[3]), tostring(first.isPlaying), tostring(m.canPlayGameSound)))"),
              "true Coin Coin true false true");

    // Fields written from Lua reach the native manager and its sources.
    EXPECT_EQ(Eval(R"(
        local m = Tovela.SoundPlayerManager.Instance
        m.canPlayGameSound = false
        m.gameSourceList = {m.gameSourceList[3]}
        m:PlayMusic("lobby/music", "theme")
        m:IsPlayBgMusic(false)
        local music = m.bgAudioSource
        music.pitch = 1.5
        music:Pause()
        local paused = music.isPlaying
        music:UnPause()
        music.time = 0.25
        Engine.AudioListener.volume = 0.5
        return string.format("%s %s %.2f %s %.2f %d", tostring(paused), tostring(music.isPlaying), music.volume,
            music.clip.name, music.time, Tovela.UIPlaySoundTrigger.PointerUp))"),
              "false true 0.00 theme 0.25 4");
    SoundPlayerManager* m = SoundPlayerManager::Instance();
    EXPECT_FALSE(m->canPlayGameSound);
    // The one-element table assigned in Lua replaced the whole native list.
    ASSERT_EQ(m->gameSourceList.size(), 1u);
    EXPECT_FLOAT_EQ(m->bgAudioSource->pitch, 1.5f);
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.5f);

    EXPECT_EQ(Eval(R"(
        local m = Tovela.SoundPlayerManager.Instance
        m:Dispose()
        return tostring(next(m.dict)) .. " " .. tostring(m.bgAudioSource.isPlaying))"),
              "nil false");
    // With position 0, rfind matches only at the start, so this tests that the result begins with
    // the error marker.
    EXPECT_EQ(Eval("return Tovela.SoundPlayerManager.Instance:PlayMusic(1)").rfind("<error>", 0), 0u)
        << "a call that fits no overload is a Lua error";
}

}  // namespace
}  // namespace Tovela
