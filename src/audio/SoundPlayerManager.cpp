/*
 * Turns requests by bundle and clip name into playback on the music source, the pool or the loop
 * source. A request checks that its source exists, then looks in `dict`: a hit plays at once, a
 * miss goes through `Load`, whose callback plays the clip when it arrives. The music and pool
 * callbacks also file the clip in `dict`, while the loop callback only plays it. Sources and
 * cached clips are held through references that can become empty, so they are checked at the point
 * of use.
 */
#include "audio/SoundPlayerManager.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Log.h"
#include "resources/ResourcesManager.h"

namespace Tovela {

using Engine::AudioClip;
using Engine::AudioSource;

namespace {

std::string Lower(std::string s) {
    // The parameter is unsigned because `tolower` is undefined for negative values, which a plain
    // char can give for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::shared_ptr<AudioClip> Held(AudioClip* clip) {
    return clip ? std::static_pointer_cast<AudioClip>(clip->shared_from_this()) : nullptr;
}

}  // namespace

void SoundPlayerManager::Unassigned(Role role) {
    // The number of the role indexes both `warned_` and the texts below, so the order of `Role`,
    // the messages and the array size must change together.
    auto& warned = warned_[static_cast<int>(role)];
    if (warned) return;
    warned = true;
    static const char* const what[] = {
        "no music source is assigned (bgAudioSource): music is not played until one is",
        "the pool of game sound sources (gameSourceList) is empty: game sounds are not played until it is filled",
        "no loop source is assigned (loopSound): looped sounds are not played until one is",
    };
    Engine::Log::Warning(std::string("SoundPlayerManager: ") + what[static_cast<int>(role)]);
}

bool SoundPlayerManager::HasPool() const {
    // Entries that refer to no live source do not count, so a list of such entries is treated as
    // an empty pool. A pool that is merely busy passes here and is dealt with in `PlaySound`.
    return std::any_of(gameSourceList.begin(), gameSourceList.end(), [](const auto& s) { return s.Get() != nullptr; });
}

void SoundPlayerManager::Load(const std::string& abName, const std::string& clipName,
                              void (SoundPlayerManager::*onLoad)(AudioClip*, const std::string&)) {
    curAbName = abName;
    // The answer may come frames later; the manager may be gone by then.
    Engine::Ref<SoundPlayerManager> self(this);
    ResourcesManager::Instance()->GetSoundSync(
        abName, clipName,
        [self, onLoad](AudioClip* clip, const std::string& name) {
            if (SoundPlayerManager* m = self.Get()) (m->*onLoad)(clip, name);
        },
        kRequester);
}

void SoundPlayerManager::PlayMusic(const std::string& abName, const std::string& clipName) {
    if (!bgAudioSource) return Unassigned(Role::Music);
    if (AudioClip* clip = GetAudioClip(abName, clipName)) return PlayBgMusic(clip, clipName);
    Load(abName, clipName, &SoundPlayerManager::OnBgLoad);
}

void SoundPlayerManager::PlayGameSound(const std::string& abName, const std::string& clipName) {
    // Tested before the pool, so switched-off game sounds cause neither a load nor a warning about
    // an empty pool.
    if (!canPlayGameSound) return;
    if (!HasPool()) return Unassigned(Role::Pool);
    if (AudioClip* clip = GetAudioClip(abName, clipName)) return PlaySound(clip, clipName);
    Load(abName, clipName, &SoundPlayerManager::OnGameSoundLoad);
}

void SoundPlayerManager::PlayLoopGameSound(const std::string& abName, const std::string& clipName) {
    if (!loopSound) return Unassigned(Role::Loop);
    if (AudioClip* clip = GetAudioClip(abName, clipName)) return PlayLoopSound(clip, clipName);
    Load(abName, clipName, &SoundPlayerManager::OnGameLoopSoundLoad);
}

void SoundPlayerManager::StopLoopSound() {
    if (AudioSource* s = loopSound.Get()) s->Stop();
}

void SoundPlayerManager::StopSound(const std::string& clipName) {
    const std::string wanted = Lower(clipName);
    for (auto& ref : gameSourceList) {
        AudioSource* s = ref.Get();
        // A source that has finished still holds its last clip, so the name alone would also match
        // sources that are silent.
        if (!s || !s->isPlaying()) continue;
        std::string playing = s->clip && !s->clip->IsDestroyed() ? s->clip->name() : "";
        // Both sides are lowered: a request for "Click" stops a source playing "click".
        if (Lower(playing) == wanted) s->Stop();
    }
}

AudioSource* SoundPlayerManager::GetIdleSource() {
    for (auto& ref : gameSourceList)
        if (AudioSource* s = ref.Get(); s && !s->isPlaying()) return s;
    return nullptr;
}

void SoundPlayerManager::PlayClicp(AudioSource* source, AudioClip* clip, const std::string& /*clipName*/) {
    if (!source) return;
    source->clip = Held(clip);
    source->Play();
}

void SoundPlayerManager::SetMute(bool mute) {
    // Only the music source is muted; the pool and the loop source keep sounding.
    if (AudioSource* s = bgAudioSource.Get()) s->mute = mute;
    else Unassigned(Role::Music);
}

void SoundPlayerManager::IsPlayBgMusic(bool isPlay) {
    if (AudioSource* s = bgAudioSource.Get()) s->volume = isPlay ? 1.f : 0.f;
    else Unassigned(Role::Music);
}

void SoundPlayerManager::Dispose() {
    if (AudioSource* s = bgAudioSource.Get()) s->Stop();
    for (auto& ref : gameSourceList)
        if (AudioSource* s = ref.Get(); s && s->isPlaying()) s->Stop();
    MonoSingleton<SoundPlayerManager>::Dispose();
    dict.clear();
}

void SoundPlayerManager::AddAudioClip(const std::string& abName, const std::string& clipName, AudioClip* clip) {
    // Filing the same pair of names again replaces the earlier clip, which is how a destroyed one
    // gets renewed after a reload.
    dict[abName][clipName] = clip;
}

AudioClip* SoundPlayerManager::GetAudioClip(const std::string& abName, const std::string& clipName) {
    // Looking up with `find` rather than the index operator keeps a miss from adding empty entries
    // to the cache.
    auto bundle = dict.find(abName);
    if (bundle == dict.end()) return nullptr;
    auto entry = bundle->second.find(clipName);
    return entry == bundle->second.end() ? nullptr : entry->second.Get();
}

void SoundPlayerManager::PlaySound(AudioClip* clip, const std::string& clipName) {
    // The idle source is sought only now, after any load, so what counts is whether a source is
    // free when the clip is ready and not when it was asked for.
    if (AudioSource* s = GetIdleSource()) PlayClicp(s, clip, clipName);
}

void SoundPlayerManager::PlayBgMusic(AudioClip* clip, const std::string& clipName) {
    // Checked again although `PlayMusic` did so, because the source may have gone while the clip
    // was loading.
    if (!bgAudioSource) return Unassigned(Role::Music);
    PlayClicp(bgAudioSource.Get(), clip, clipName);
}

void SoundPlayerManager::PlayLoopSound(AudioClip* clip, const std::string& clipName) {
    if (!loopSound) return Unassigned(Role::Loop);
    PlayClicp(loopSound.Get(), clip, clipName);
}

void SoundPlayerManager::OnBgLoad(AudioClip* clip, const std::string& clipName) {
    AddAudioClip(curAbName, clipName, clip);
    PlayBgMusic(clip, clipName);
}

void SoundPlayerManager::OnGameSoundLoad(AudioClip* clip, const std::string& clipName) {
    AddAudioClip(curAbName, clipName, clip);
    PlaySound(clip, clipName);
}

void SoundPlayerManager::OnGameLoopSoundLoad(AudioClip* clip, const std::string& clipName) { PlayLoopSound(clip, clipName); }

}  // namespace Tovela
