// The mixer: every playing voice (a source's clip, a one-shot) summed into 48 kHz stereo float
// frames and handed to the output, on a thread of its own.
//
// One clock. The engine clock (stepped in tests, real in the player) decides how much sound
// there is: at the start of every frame the main thread tells the mixer to render up to the
// frame's time, and every change made during a frame (a source started, stopped, paused, its
// volume or pitch changed) takes effect at that same sample. A source that started on frame k
// therefore starts exactly at frame k's sample, and its clip ends on the frame whose time
// reaches the clip's end, on the main thread as in the rendered sound. The mixer never sees the
// main thread's objects: it gets commands, and clip data that nobody changes any more.
//
// Threads. The main thread is the only producer and the mixer thread the only consumer of a
// lock-free queue (SpscQueue); a full queue spills into a list that the main thread retries
// next frame, so the main thread never waits for the mixer, except in `Flush` and `Shutdown`,
// which exist for that. The mixer thread sleeps on an atomic counter until the next frame's
// command arrives. It is started by the first sound or output and runs until `Shutdown` or the
// end of the process.
//
// Rendering. Clips are 48 kHz already (they are converted at load, or as they stream), so pitch
// 1 is a plain multiply-add; another pitch reads the clip with linear interpolation. Gains are
// applied from the sample a change takes effect, without a ramp.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/AudioClipData.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/SpscQueue.h"
#include "platform/engine/Ref.h"

namespace Engine {

class AudioSource;
class AudioDecoder;

class AudioMixer {
public:
    static constexpr int kSampleRate = AudioClipData::kRate;
    static constexpr int kChannels = 2;
    static constexpr int kBlockFrames = 1024;

    static AudioMixer& Get();

    // Where rendered sound goes from now on (nullptr: nowhere). Sound rendered up to the current
    // frame goes to the previous output, which is then closed.
    void SetOutput(std::shared_ptr<AudioOutput> output);
    const std::shared_ptr<AudioOutput>& output() const { return output_; }
    // Waits until the mixer has rendered (and written) all sound up to the current frame.
    void Flush();
    // Flushes, stops the mixer thread, drops every voice and closes the output. A later sound
    // starts the mixer again (without an output).
    void Shutdown();

    // The engine clock in frames of sound since the mixer was made, and how far the mixer has
    // rendered (equal after Flush).
    int64_t clockFrames() const { return clockFrames_; }
    int64_t renderedFrames() const { return rendered_.load(std::memory_order_acquire); }
    // Voices the mixer thread is playing; exact after Flush.
    int mixingVoices() const { return mixing_.load(std::memory_order_acquire); }
    bool running() const { return running_; }

    // --- for AudioSource (main thread) ---
    struct VoiceParams {
        float gain = 1;
        float pitch = 1;
        bool loop = false;
        bool paused = false;
        bool operator==(const VoiceParams&) const = default;
    };
    // `position` is in 48 kHz frames of the clip.
    uint32_t StartVoice(std::shared_ptr<const AudioClipData> clip, double position, const VoiceParams& params);
    void UpdateVoice(uint32_t id, const VoiceParams& params);
    void SeekVoice(uint32_t id, double position);
    void StopVoice(uint32_t id);
    // As each frame starts, the settings of sources with voices go to the mixer and their
    // voices advance on the engine clock.
    void Track(AudioSource* source);

private:
    struct Command {
        enum class Op : uint8_t { None, Advance, Start, Update, Seek, Stop, Fence, SetOutput, Quit };
        Op op = Op::None;
        uint32_t voice = 0;
        int64_t frames = 0;  // Advance: render up to here; Fence: its number
        double position = 0;
        VoiceParams params;
        std::shared_ptr<const AudioClipData> clip;
        std::shared_ptr<AudioOutput> output;
    };
    struct Voice;

    AudioMixer();
    ~AudioMixer() = delete;  // lives to the end of the process; see Get()

    // Main thread.
    void EnsureRunning();
    void Post(Command command);
    bool DrainOverflow();
    void Wake();
    void OnFrameStart();

    // Mixer thread.
    void Run();
    void Render(int64_t frames);
    void MixVoice(Voice& v, float* mix, int64_t frames);
    Voice* FindVoice(uint32_t id);

    // --- main thread ---
    SpscQueue<Command> queue_{8192};
    std::deque<Command> overflow_;
    std::thread thread_;
    bool running_ = false;
    std::shared_ptr<AudioOutput> output_;
    std::vector<Ref<AudioSource>> tracked_;
    uint32_t nextVoice_ = 0;
    uint64_t nextFence_ = 0;
    double clockSeconds_ = 0;
    int64_t clockFrames_ = 0;
    double lastRealtime_ = 0;
    long long lastFrameCount_ = 0;

    // --- shared ---
    std::atomic<uint32_t> signal_{0};
    std::atomic<uint64_t> fenceDone_{0};
    std::atomic<int64_t> rendered_{0};
    std::atomic<int> mixing_{0};

    // --- mixer thread (handed over at start) ---
    std::vector<Voice> voices_;
    std::shared_ptr<AudioOutput> out_;
    int64_t position_ = 0;
    std::vector<float> mix_;
};

}  // namespace Engine
