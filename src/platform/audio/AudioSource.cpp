/*
 * Turns playback calls on a source into mixer voices and keeps a main-thread copy of each voice's
 * position. Play and PlayOneShot build a Voice and hand it to StartVoice, which records the
 * parameters it sent. Later changes only alter fields or flags; SyncVoices compares them with the
 * sent parameters and passes on the differences. AdvanceVoices moves the copies along by the
 * frames that passed and drops voices that reached their end.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/engine/Log.h"

namespace Engine {

namespace {
constexpr float kMaxPitch = 3;
}  // namespace

AudioSource::~AudioSource() {
    if (HasVoices()) StopAll();
}

// The volume is clamped before scaling, so a one-shot can exceed it: volume 1 with volumeScale 2
// and a listener volume of 0.5 gives gain 1. One-shots ignore `loop`.
AudioMixer::VoiceParams AudioSource::ParamsFor(const Voice& v) const {
    AudioMixer::VoiceParams p;
    float scale = v.oneShot ? std::max(v.volumeScale, 0.f) : 1.f;
    p.gain = mute ? 0.f : std::clamp(volume, 0.f, 1.f) * scale * AudioListener::volume();
    p.pitch = std::clamp(pitch, 0.f, kMaxPitch);
    p.loop = !v.oneShot && loop;
    p.paused = paused_ || AudioListener::pause();
    return p;
}

void AudioSource::StartVoice(Voice v) {
    AudioMixer& mixer = AudioMixer::Get();
    // Set before the voice is stored, because Position() multiplies by sent.pitch and SyncVoices
    // compares against it.
    v.sent = ParamsFor(v);
    v.id = mixer.StartVoice(v.clip->data(), v.segStart, v.sent);
    if (v.oneShot) oneShots_.push_back(std::move(v));
    else main_ = std::move(v);
    mixer.Track(this);
}

void AudioSource::StopAll() {
    AudioMixer& mixer = AudioMixer::Get();
    if (main_) mixer.StopVoice(main_->id);
    for (const auto& v : oneShots_) mixer.StopVoice(v.id);
    main_.reset();
    oneShots_.clear();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource " + name() + ": cannot play a disabled audio source");
        return;
    }
    if (main_) {
        AudioMixer::Get().StopVoice(main_->id);
        main_.reset();
    }
    // Cleared before StartVoice, since ParamsFor would otherwise start the new voice paused. The
    // start time is used up even when there is no clip to play.
    paused_ = false;
    double start = startAt_;
    startAt_ = 0;
    if (!clip || clip->IsDestroyed() || !clip->data()) return;
    Voice v;
    v.clip = clip;
    v.length = clip->data()->frames;
    v.segStart = std::clamp(start * AudioMixer::kSampleRate, 0.0, static_cast<double>(v.length));
    StartVoice(std::move(v));
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource " + name() + ": cannot play a disabled audio source");
        return;
    }
    if (!oneShot || oneShot->IsDestroyed() || !oneShot->data()) return;
    Voice v;
    v.clip = std::move(oneShot);
    v.length = v.clip->data()->frames;
    v.oneShot = true;
    v.volumeScale = volumeScale;
    StartVoice(std::move(v));
}

void AudioSource::Stop() {
    if (HasVoices()) StopAll();
    paused_ = false;
    startAt_ = 0;
}

void AudioSource::Pause() {
    if (HasVoices()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::isPlaying() const { return HasVoices() && !paused_; }

float AudioSource::time() const {
    if (!main_) return static_cast<float>(startAt_);
    return static_cast<float>(main_->Position() / AudioMixer::kSampleRate);
}

void AudioSource::SetTime(float seconds) {
    double s = std::max(0.0, static_cast<double>(seconds));
    if (!main_) {
        startAt_ = s;
        return;
    }
    // A time past the end lands on the length, so the next unpaused advance ends the voice or
    // wraps it.
    double pos = std::min(s * AudioMixer::kSampleRate, static_cast<double>(main_->length));
    main_->segStart = pos;
    main_->segElapsed = 0;
    AudioMixer::Get().SeekVoice(main_->id, pos);
}

int AudioSource::timeSamples() const {
    int rate = clip ? clip->frequency() : AudioMixer::kSampleRate;
    return static_cast<int>(std::floor(static_cast<double>(time()) * rate));
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::AdvanceVoices(int64_t frames) {
    AudioMixer& mixer = AudioMixer::Get();
    auto advance = [&](Voice& v) {
        // Works from the sent parameters, not the current fields: the frames that just passed were
        // played with those.
        if (v.sent.paused) return true;
        v.segElapsed += frames;
        double pos = v.Position();
        if (pos < static_cast<double>(v.length)) return true;
        if (v.sent.loop && v.length > 0) {
            // Keeps the overshoot: at position 48100 in a clip of 48000 frames the loop goes on
            // from 100.
            v.segStart = std::fmod(pos, static_cast<double>(v.length));
            v.segElapsed = 0;
            return true;
        }
        mixer.StopVoice(v.id);
        return false;
    };
    if (main_ && !advance(*main_)) main_.reset();
    std::erase_if(oneShots_, [&](Voice& v) { return !advance(v); });
    // A pause set this frame must not outlive the last voice, or a later one-shot would start
    // paused.
    if (!HasVoices()) paused_ = false;
}

void AudioSource::SyncVoices() {
    AudioMixer& mixer = AudioMixer::Get();
    auto sync = [&](Voice& v) {
        // A destroyed clip, or (for the source's own voice) a clip replaced while playing, ends it.
        if (v.clip->IsDestroyed() || !v.clip->data() || (!v.oneShot && v.clip != clip)) {
            mixer.StopVoice(v.id);
            return false;
        }
        AudioMixer::VoiceParams p = ParamsFor(v);
        if (p == v.sent) return true;
        if (p.pitch != v.sent.pitch) {
            // Banks the position under the old pitch before `sent` changes. After 24000 frames at
            // pitch 1, switching to 2 would otherwise jump from 24000 to 48000.
            v.segStart = v.Position();
            v.segElapsed = 0;
        }
        v.sent = p;
        mixer.UpdateVoice(v.id, p);
        return true;
    };
    if (main_ && !sync(*main_)) main_.reset();
    std::erase_if(oneShots_, [&](Voice& v) { return !sync(v); });
}

}  // namespace Engine
