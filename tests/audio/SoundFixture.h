// The fixture of the sound player tests: clips made on the spot, packed with `tovela-pack` into
// the bundles a game has (the click sound's, streaming music, game sounds) together with the
// scene object that carries the manager, and installed as the first start would.
#pragma once

#include <gtest/gtest.h>

#include "audio/SoundPlayerManager.h"
#include "audio/SoundTypes.h"
#include "platform/audio/AudioMixer.h"
#include "platform/ui/UITypes.h"
#include "resources/ResourcesFixture.h"
#include "resources/ResourcesManager.h"
#include "support/TestSounds.h"

namespace Tovela::Test {

using Strings = std::vector<std::string>;

// The scene object that carries the manager, as a game authors it: music, a pool of three and
// a looping source, each on a child of its own.
constexpr const char* kPlayerTemplate = R"({"format": 1, "root": {"name": "SoundPlayer",
  "components": [{"type": "SoundPlayerManager", "fields": {
      "bgAudioSource": {"ref": "music"}, "loopSound": {"ref": "loop"},
      "gameSourceList": [{"ref": "p1"}, {"ref": "p2"}, {"ref": "p3"}]}}],
  "children": [
    {"name": "Music", "components": [{"type": "AudioSource", "id": "music", "fields": {"loop": true, "playOnAwake": false}}]},
    {"name": "Pool1", "components": [{"type": "AudioSource", "id": "p1", "fields": {"playOnAwake": false}}]},
    {"name": "Pool2", "components": [{"type": "AudioSource", "id": "p2", "fields": {"playOnAwake": false}}]},
    {"name": "Pool3", "components": [{"type": "AudioSource", "id": "p3", "fields": {"playOnAwake": false}}]},
    {"name": "Loop", "components": [{"type": "AudioSource", "id": "loop", "fields": {"loop": true, "playOnAwake": false}}]}]}})";

class SoundPlayerTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        RegisterSoundTypes();
        Engine::RegisterUITypes();
    }
    void TearDown() override {
        ResourcesTest::TearDown();
        Engine::AudioMixer::Get().Shutdown();
    }

    void Sound(const std::string& bundle, const std::string& file, double seconds, int format, int rate = 44100) {
        Asset(bundle, file, AsText(Encode(Tone(660, seconds, rate), 1, rate, format)));
    }
    // lobby/uiclicksound: the click; lobby/music: streaming music; game/sfx: game sounds;
    // audio/player: the manager's template.
    void Content() {
        Bundle("lobby/uiclicksound");
        Sound("lobby/uiclicksound", "click.wav", 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000);
        Bundle("lobby/music", {}, R"("streaming": ["theme.ogg"])");
        Sound("lobby/music", "theme.ogg", 2.0, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        Bundle("game/sfx");
        Sound("game/sfx", "Coin.wav", 1.0, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        Sound("game/sfx", "win.flac", 1.0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        Sound("game/sfx", "spin.wav", 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        Bundle("audio/player");
        Asset("audio/player", "SoundPlayer.prefab.json", kPlayerTemplate);
        Install();
    }
    // The authored manager, instantiated into the scene; Instance() finds it there.
    SoundPlayerManager* Player() {
        auto* tpl = ResourcesManager::Instance()->GetSceneObject("audio/player", "SoundPlayer", "Test");
        EXPECT_TRUE(tpl);
        if (!tpl) return nullptr;
        Engine::Object::Instantiate(tpl);
        SoundPlayerManager* m = SoundPlayerManager::Instance();
        EXPECT_EQ(m->gameSourceList.size(), 3u);
        return m;
    }
    static std::string Playing(Engine::AudioSource* s) {
        return s && s->isPlaying() && s->clip ? s->clip->name() : "";
    }
    static Strings Pool(SoundPlayerManager* m) {
        Strings out;
        for (auto& s : m->gameSourceList) out.push_back(Playing(s.Get()));
        return out;
    }
};

}  // namespace Tovela::Test
