// A source of sound on a scene object: it plays its clip (and any number of one-shot clips)
// through the mixer. Authored in templates and scenes like any component ("AudioSource" with
// the fields clip, volume, pitch, mute, loop, playOnAwake).
//
// Time is the engine clock, stepped or real: a source that does not loop stops by itself on the
// first frame whose time reaches the end of its clip, so `isPlaying` is true exactly as long as
// the clip lasts (length / pitch), and the mixer plays the same frames. Every change made during
// a frame (Play, Stop, Pause, a new volume) takes effect in the sound at that frame's sample.
//
// Like the engines: `Play` restarts the clip from the start (or from `time` set while stopped);
// a source without a clip, or on an object that is not active, plays nothing; disabling the
// source or deactivating its object stops it; with `playOnAwake` it plays its clip whenever it
// becomes enabled. `isPlaying` is false while paused. A clip destroyed while it plays (its bundle
// unloaded with its assets) stops the source as the next frame begins. The listener's volume
// and pause (AudioListener) apply to every source. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class AudioSource : public Behaviour {
public:
    static void Reflect(TypeBuilder<AudioSource>& b) {
        b.Field("clip", &AudioSource::clip)
            .Field("volume", &AudioSource::volume)
            .Field("pitch", &AudioSource::pitch)
            .Field("mute", &AudioSource::mute)
            .Field("loop", &AudioSource::loop)
            .Field("playOnAwake", &AudioSource::playOnAwake);
    }

    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback rate; 0 holds the sound where it is
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `oneShot` once on top of whatever the source plays, at `volume * volumeScale`; it
    // does not become the source's clip, and `Stop` ends it too.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);

    bool isPlaying() const;
    // Seconds into the clip; set while stopped, it is where the next Play starts.
    float time() const;
    void SetTime(float seconds);
    // The position in frames of the clip as stored.
    int timeSamples() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioMixer;

    struct Voice {
        uint32_t id = 0;
        std::shared_ptr<AudioClip> clip;
        int64_t length = 0;  // 48 kHz frames
        float volumeScale = 1;
        bool oneShot = false;
        // Position = segStart + segElapsed * sent.pitch, exactly as the mixer computes it.
        double segStart = 0;
        int64_t segElapsed = 0;
        AudioMixer::VoiceParams sent;
        double Position() const { return segStart + static_cast<double>(segElapsed) * sent.pitch; }
    };

    AudioMixer::VoiceParams ParamsFor(const Voice& v) const;
    void StartVoice(Voice v);
    void StopAll();
    // The engine clock moved on by `frames`: voices advance, and those past their end stop.
    void AdvanceVoices(int64_t frames);
    // End of frame: settings changed during the frame go to the mixer.
    void SyncVoices();
    bool HasVoices() const { return main_.has_value() || !oneShots_.empty(); }

    std::optional<Voice> main_;
    std::vector<Voice> oneShots_;
    bool paused_ = false;
    double startAt_ = 0;  // seconds: where the next Play starts
};

}  // namespace Engine
