// The sound player: one singleton component that plays every sound of the game by (bundle name,
// clip name). Music plays on one dedicated source, short game sounds on a small pool of sources,
// one looped game sound on its own source. Clips come from the resources manager (requester
// "SoundPlayerManger") and are remembered per bundle; the scripts call the player through the
// binding layer, the keno balls natively.
//
// The three kinds of source are authored with the scene object that carries the manager (or
// assigned by scripts); the manager creates none. A request that finds the source it needs
// unassigned (no music source, an empty pool, no loop source) is dropped before anything is
// loaded, and the first such request of each kind logs one warning naming the field to set:
// silently playing nothing would hide a set-up mistake, and a line per request would flood the
// log of a game that plays a click per tap.
//
// Not for: mute and volume choices that last across runs (the scripts keep those and apply them
// through SetMute and IsPlayBgMusic). Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "util/MonoSingleton.h"

namespace Tovela {

class SoundPlayerManager : public MonoSingleton<SoundPlayerManager> {
public:
    // The requester name under which every clip is loaded (spelt as the content expects it).
    static constexpr const char* kRequester = "SoundPlayerManger";

    using ClipCache = std::map<std::string, std::map<std::string, Engine::Ref<Engine::AudioClip>>>;

    static void Reflect(Engine::TypeBuilder<SoundPlayerManager>& b) {
        b.Field("bgAudioSource", &SoundPlayerManager::bgAudioSource)
            .Field("gameSourceList", &SoundPlayerManager::gameSourceList)
            .Field("loopSound", &SoundPlayerManager::loopSound)
            .Field("curAbName", &SoundPlayerManager::curAbName)
            .Field("canPlayGameSound", &SoundPlayerManager::canPlayGameSound);
    }

    // --- what the scripts call ---
    void PlayMusic(const std::string& abName, const std::string& clipName);
    // Dropped while `canPlayGameSound` is false, and when every pool source is busy.
    void PlayGameSound(const std::string& abName, const std::string& clipName);
    // Not gated; a new looped sound replaces the clip of the loop source.
    void PlayLoopGameSound(const std::string& abName, const std::string& clipName);
    void StopLoopSound();
    // Stops every pool source playing a clip of that name, without regard to case.
    void StopSound(const std::string& clipName);
    // The first pool source (in index order) that is not playing, or none.
    Engine::AudioSource* GetIdleSource();
    // The source's clip becomes `clip` and the source starts (a playing one restarts).
    void PlayClicp(Engine::AudioSource* source, Engine::AudioClip* clip, const std::string& clipName);
    void SetMute(bool mute);
    // Music at volume 1 when true, 0 when false (it keeps playing).
    void IsPlayBgMusic(bool isPlay);
    // Stops the music and the pool, then drops the cache; the loop source is left alone.
    void Dispose() override;

    // --- the cache and the loader's callbacks ---
    void AddAudioClip(const std::string& abName, const std::string& clipName, Engine::AudioClip* clip);
    // None when either name is unknown or the clip was destroyed (its bundle unloaded).
    Engine::AudioClip* GetAudioClip(const std::string& abName, const std::string& clipName);
    void PlaySound(Engine::AudioClip* clip, const std::string& clipName);
    void PlayBgMusic(Engine::AudioClip* clip, const std::string& clipName);
    void PlayLoopSound(Engine::AudioClip* clip, const std::string& clipName);
    void OnBgLoad(Engine::AudioClip* clip, const std::string& clipName);
    void OnGameSoundLoad(Engine::AudioClip* clip, const std::string& clipName);
    void OnGameLoopSoundLoad(Engine::AudioClip* clip, const std::string& clipName);

    // --- fields ---
    Engine::Ref<Engine::AudioSource> bgAudioSource;
    std::vector<Engine::Ref<Engine::AudioSource>> gameSourceList;
    Engine::Ref<Engine::AudioSource> loopSound;
    // The bundle of the latest request that went to the loader; a loaded clip is filed under it.
    std::string curAbName;
    ClipCache dict;
    bool canPlayGameSound = true;

private:
    enum class Role { Music, Pool, Loop };
    // The source a request needs is missing: warn the first time for that role.
    void Unassigned(Role role);
    bool HasPool() const;
    void Load(const std::string& abName, const std::string& clipName,
              void (SoundPlayerManager::*onLoad)(Engine::AudioClip*, const std::string&));

    bool warned_[3] = {false, false, false};
};

}  // namespace Tovela
