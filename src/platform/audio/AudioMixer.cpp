/*
 * Turns the frame hook and the calls for voices into commands on a queue, and renders those
 * commands into blocks of stereo sound on a second thread. Once per frame `OnFrameStart` collects
 * the settings of the tracked sources, moves the clock and posts an Advance, which `Run` answers
 * by letting `Render` and `MixVoice` fill blocks and write them to the output. A command's place
 * in the queue relative to the Advances decides the sample where it takes effect. The threads
 * otherwise share only a few atomics; `voices_`, `out_`, `position_` and `mix_` belong to the
 * mixer thread while it runs.
 */
#include "platform/audio/AudioMixer.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"

namespace Engine {

namespace {
// Must stay above `kBlockFrames`: `MixVoice` asks for up to 1024 frames at once, and `Frames`
// returns them as one contiguous run out of this window.
constexpr int64_t kStreamWindow = 4096;  // frames a streaming voice decodes ahead

// The inner loops of the mix. The mix buffer and a clip never overlap; saying so lets the
// compiler vectorise them.
void AddMono(float* __restrict out, const float* __restrict src, int64_t frames, float gain) {
    // Adds to the buffer, so voices sum; `Render` has zeroed the block beforehand.
    for (int64_t k = 0; k < frames; ++k) {
        float s = src[k] * gain;
        out[2 * k] += s;
        out[2 * k + 1] += s;
    }
}

void AddStereo(float* __restrict out, const float* __restrict src, int64_t frames, float gain) {
    for (int64_t k = 0; k < 2 * frames; ++k) out[k] += src[k] * gain;
}
}  // namespace

// A voice as the mixer thread plays it. Position = segStart + segRendered * pitch (in 48 kHz
// frames of the clip), the same expression the main thread uses, so both sides agree on the
// frame where a clip ends.
struct AudioMixer::Voice {
    uint32_t id = 0;
    std::shared_ptr<const AudioClipData> clip;
    VoiceParams params;
    double segStart = 0;
    int64_t segRendered = 0;
    bool done = false;

    // Streaming clips: the voice's own decoder and a window of decoded frames.
    std::unique_ptr<AudioDecoder> decoder;
    // Set when the stream cannot be opened or rewound. A stream that failed to open is not tried
    // again for every block; the voice plays silence until its clip's length has passed.
    bool broken = false;
    std::vector<float> window;
    // The window holds clip frames `windowStart` up to, but not including, `windowStart +
    // windowCount`. `windowEnd` means the decoder has nothing after them.
    int64_t windowStart = 0;
    int64_t windowCount = 0;
    bool windowEnd = false;

    double Position() const { return segStart + static_cast<double>(segRendered) * params.pitch; }

    // Frames from `pos` on, at most `want`, contiguous at *out; 0 when there are none (the end
    // of a stream that ran short of its header, or a stream that cannot be read).
    int64_t Frames(int64_t pos, int64_t want, const float** out);

private:
    // Opens the decoder on the first request for frames, so a stream's opening cost falls on the
    // mixer thread and not on the caller of `StartVoice`.
    bool OpenStream();
    void ReadInto(int64_t at);
};

bool AudioMixer::Voice::OpenStream() {
    if (decoder) return true;
    if (broken) return false;
    auto opened = clip->encoded ? AudioDecoder::Open(clip->encoded, 1e12) : AudioDecoder::OpenFile(clip->path, 1e12);
    // The window's size and all offsets into it use the clip's channel count, so a decoder that
    // delivers another count would be read wrongly and is refused.
    if (!opened || opened.value()->channels() != clip->channels) {
        broken = true;
        return false;
    }
    decoder = std::move(opened).value();
    window.assign(static_cast<size_t>(kStreamWindow * clip->channels), 0.f);
    return true;
}

// Fills the window from frame `at` to its end, keeping the `at` frames already there. `Read` comes
// up short only at the end of the sound, so a short read sets `windowEnd`.
void AudioMixer::Voice::ReadInto(int64_t at) {
    const int ch = clip->channels;
    int64_t got = decoder->Read(window.data() + at * ch, kStreamWindow - at);
    windowCount = at + got;
    if (got < kStreamWindow - at) windowEnd = true;
}

int64_t AudioMixer::Voice::Frames(int64_t pos, int64_t want, const float** out) {
    const int ch = clip->channels;
    // Cuts the request at the clip's end: with 1000 frames, `pos` 999 and `want` 2 give 1 frame,
    // and `pos` 1000 gives none. For a stream the returned pointer holds only until the next call,
    // which may shift or refill the window.
    want = std::min(want, clip->frames - pos);
    if (want <= 0) return 0;
    if (!clip->streaming) {
        *out = clip->pcm.data() + pos * ch;
        return want;
    }
    if (!OpenStream()) return 0;
    if (pos < windowStart) {
        // Looped or sought backwards: decode again from the start.
        if (!decoder->Rewind()) {
            broken = true;
            return 0;
        }
        windowStart = windowCount = 0;
        windowEnd = false;
    }
    // Decodes forward, a window at a time, until `pos` is inside. A jump ahead in a stream
    // therefore costs the decoding of everything in between.
    while (pos >= windowStart + windowCount) {
        if (windowEnd) return 0;
        windowStart += windowCount;
        ReadInto(0);
    }
    int64_t offset = pos - windowStart;
    // The request runs past the window, so the unread tail moves to the front and the rest is
    // refilled. With offset 3500 and `want` 1024, frames 3500 to 4095 (596 of them) move down and
    // `ReadInto(596)` decodes 3500 more. The copy goes towards the front, which `std::copy` allows
    // for overlapping ranges.
    if (offset + want > windowCount && !windowEnd) {
        std::copy(window.begin() + offset * ch, window.begin() + windowCount * ch, window.begin());
        windowStart = pos;
        ReadInto(windowCount - offset);
        offset = 0;
    }
    *out = window.data() + offset * ch;
    return std::min(want, windowCount - offset);
}

AudioMixer& AudioMixer::Get() {
    // Never destroyed: sources may still be torn down by static destructors after main, and
    // they must find a mixer (stopped by then) to talk to.
    static AudioMixer* mixer = [] {
        auto* m = new AudioMixer();
        // The mixer is never deleted, so no destructor would stop its thread or close the output;
        // this exit handler does.
        std::atexit([] { Get().Shutdown(); });
        return m;
    }();
    return *mixer;
}

AudioMixer::AudioMixer() {
    auto& rt = Runtime::Get();
    lastRealtime_ = Time::realtimeSinceStartupAsDouble();
    lastFrameCount_ = Time::frameCount();
    rt.AddFrameHook(FramePhase::Pump, [this] { OnFrameStart(); });
}

// --- main thread ---

void AudioMixer::EnsureRunning() {
    if (running_) return;
    // The mixer's fields are filled in before the thread exists, and creating the thread makes
    // them visible to it. Starting at the current clock keeps the first Advance from rendering the
    // time that passed before the mixer ran.
    position_ = clockFrames_;
    rendered_.store(clockFrames_, std::memory_order_release);
    mix_.assign(static_cast<size_t>(kBlockFrames * kChannels), 0.f);
    out_ = output_;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void AudioMixer::Wake() {
    // The counter changes before the notification, so a mixer thread that has read the old value
    // but not yet gone to sleep sees the difference and does not miss the wake.
    signal_.fetch_add(1, std::memory_order_release);
    signal_.notify_one();
}

bool AudioMixer::DrainOverflow() {
    while (!overflow_.empty()) {
        if (!queue_.TryPush(std::move(overflow_.front()))) return false;
        overflow_.pop_front();
    }
    return true;
}

void AudioMixer::Post(Command command) {
    // Without a thread there are no voices to change, so the command is dropped; `StartVoice`
    // starts the thread first.
    if (!running_) return;
    // Spilled commands go first, and a new one may enter the queue only when none are left, or it
    // would overtake them. The command is used again after a failed `TryPush`, which must
    // therefore leave it untouched. Nothing is woken here; the next `Wake` does that.
    if (DrainOverflow() && queue_.TryPush(std::move(command))) return;
    overflow_.push_back(std::move(command));
}

void AudioMixer::OnFrameStart() {
    // Settings changed since the last frame began (during it, or between frames) take effect
    // at the sample where that frame began, like the Play and Stop calls made with them.
    if (!tracked_.empty()) {
        // Iterates over a copy, so a call to `Track` from inside the loop cannot invalidate it.
        auto tracked = tracked_;
        for (auto& ref : tracked)
            if (AudioSource* s = ref.Get()) s->SyncVoices();
    }

    // The engine clock, rebased when the engine has been reset and its time starts over.
    double now = Time::realtimeSinceStartupAsDouble();
    long long frame = Time::frameCount();
    // A frame count that did not grow means the engine's time began again: after frame 500 at 10
    // s, frame 1 at 0.02 s adds 0.02 s and not a negative step.
    double delta = frame <= lastFrameCount_ ? now : now - lastRealtime_;
    lastRealtime_ = now;
    lastFrameCount_ = frame;
    clockSeconds_ += std::max(0.0, delta);
    // Rounds the running total and not each step, so rounding errors do not build up. At 144
    // frames per second the targets are 333, 667 and 1000, giving steps of 333, 334 and 333.
    int64_t target = std::llround(clockSeconds_ * kSampleRate);
    int64_t elapsed = target - clockFrames_;
    clockFrames_ = target;

    // Posted after `SyncVoices` and before `AdvanceVoices`: settings synced above apply to the
    // span rendered now, while anything posted by the sources below applies after it.
    if (running_) {
        Command advance;
        advance.op = Command::Op::Advance;
        advance.frames = target;
        Post(std::move(advance));
        Wake();
    }
    if (elapsed > 0 && !tracked_.empty()) {
        auto tracked = tracked_;
        for (auto& ref : tracked)
            if (AudioSource* s = ref.Get()) s->AdvanceVoices(elapsed);
    }
    // Runs last, because voices may have ended in `AdvanceVoices`. Sources that no longer exist
    // are dropped too.
    std::erase_if(tracked_, [](const Ref<AudioSource>& r) { return !r.Get() || !r->HasVoices(); });
}

void AudioMixer::Track(AudioSource* source) {
    // A source listed twice would have its voices advanced twice per frame.
    for (auto& r : tracked_)
        if (r.Get() == source) return;
    tracked_.emplace_back(source);
}

uint32_t AudioMixer::StartVoice(std::shared_ptr<const AudioClipData> clip, double position, const VoiceParams& params) {
    EnsureRunning();
    Command c;
    c.op = Command::Op::Start;
    // Ids count up from 1. The id is usable at once, since later commands for it queue up behind
    // the Start.
    c.voice = ++nextVoice_;
    c.clip = std::move(clip);
    c.position = position;
    c.params = params;
    Post(std::move(c));
    return nextVoice_;
}

void AudioMixer::UpdateVoice(uint32_t id, const VoiceParams& params) {
    Command c;
    c.op = Command::Op::Update;
    c.voice = id;
    c.params = params;
    Post(std::move(c));
}

void AudioMixer::SeekVoice(uint32_t id, double position) {
    Command c;
    c.op = Command::Op::Seek;
    c.voice = id;
    c.position = position;
    Post(std::move(c));
}

void AudioMixer::StopVoice(uint32_t id) {
    Command c;
    c.op = Command::Op::Stop;
    c.voice = id;
    Post(std::move(c));
}

void AudioMixer::SetOutput(std::shared_ptr<AudioOutput> output) {
    if (!running_) {
        if (output_) output_->Close();
        output_ = std::move(output);
        if (output_) EnsureRunning();
        return;
    }
    // While the thread runs, `out_` is its own, so the change travels through the queue behind the
    // Advances already posted. After `Flush` returns, the mixer thread has closed the previous
    // output.
    output_ = output;
    Command c;
    c.op = Command::Op::SetOutput;
    c.output = std::move(output);
    Post(std::move(c));
    Flush();
}

void AudioMixer::Flush() {
    if (!running_) return;
    Command c;
    c.op = Command::Op::Fence;
    // The fence number travels in `frames`. The mixer stores it in `fenceDone_` on reaching this
    // command, when everything posted earlier is done.
    c.frames = static_cast<int64_t>(++nextFence_);
    Post(std::move(c));
    // The queue may have been full: hand over what is waiting before sleeping on the answer.
    while (!DrainOverflow()) {
        // The mixer may be asleep with a full queue, as `Post` does not wake it; without this call
        // the loop could wait forever for room.
        Wake();
        std::this_thread::yield();
    }
    Wake();
    for (uint64_t seen = fenceDone_.load(std::memory_order_acquire); seen < nextFence_;
         seen = fenceDone_.load(std::memory_order_acquire))
        fenceDone_.wait(seen, std::memory_order_acquire);
}

void AudioMixer::Shutdown() {
    if (!running_) return;
    Flush();
    Command c;
    c.op = Command::Op::Quit;
    Post(std::move(c));
    while (!DrainOverflow()) {
        Wake();
        std::this_thread::yield();
    }
    Wake();
    // Only after the join may this thread touch `voices_` and `out_`. `Flush` has already had the
    // remaining sound written, so the output can be closed here.
    thread_.join();
    running_ = false;
    voices_.clear();
    out_.reset();
    mixing_.store(0, std::memory_order_release);
    if (output_) output_->Close();
    output_.reset();
}

// --- mixer thread ---

AudioMixer::Voice* AudioMixer::FindVoice(uint32_t id) {
    // Null when the voice was stopped or has played out and been erased by `Render`; Update and
    // Seek then do nothing.
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void AudioMixer::Run() {
    pthread_setname_np(pthread_self(), "tovela-mixer");
    for (;;) {
        Command c;
        if (!queue_.TryPop(c)) {
            // The counter is read before the queue is checked again. A command pushed after that
            // check comes with a later `Wake`, which changes the counter, so `wait` returns at
            // once instead of sleeping through it.
            uint32_t seen = signal_.load(std::memory_order_acquire);
            if (!queue_.Empty()) continue;
            signal_.wait(seen, std::memory_order_acquire);
            continue;
        }
        switch (c.op) {
            case Command::Op::None:
                break;
            case Command::Op::Advance:
                // Renders only what lies beyond `position_`, so a target that is not ahead renders
                // nothing and never moves the position back. `rendered_` is published after the
                // sound has been written.
                if (c.frames > position_) Render(c.frames - position_);
                position_ = std::max(position_, c.frames);
                rendered_.store(position_, std::memory_order_release);
                break;
            case Command::Op::Start: {
                Voice v;
                v.id = c.voice;
                v.clip = std::move(c.clip);
                v.params = c.params;
                v.segStart = c.position;
                voices_.push_back(std::move(v));
                break;
            }
            case Command::Op::Update:
                if (Voice* v = FindVoice(c.voice)) {
                    // Starts a new segment while the old pitch is still in `params`. After 48000
                    // frames at pitch 1, a change to 2 would otherwise move the position from
                    // 48000 to 96000.
                    if (c.params.pitch != v->params.pitch) {
                        v->segStart = v->Position();
                        v->segRendered = 0;
                    }
                    v->params = c.params;
                }
                break;
            case Command::Op::Seek:
                if (Voice* v = FindVoice(c.voice)) {
                    v->segStart = c.position;
                    v->segRendered = 0;
                    v->done = false;
                }
                break;
            case Command::Op::Stop:
                std::erase_if(voices_, [&](const Voice& v) { return v.id == c.voice; });
                break;
            case Command::Op::Fence:
                // Stored before `fenceDone_`, whose release and acquire pair makes the count exact
                // for a caller returning from `Flush`.
                mixing_.store(static_cast<int>(voices_.size()), std::memory_order_release);
                fenceDone_.store(static_cast<uint64_t>(c.frames), std::memory_order_release);
                fenceDone_.notify_all();
                break;
            case Command::Op::SetOutput:
                if (out_) out_->Close();
                out_ = std::move(c.output);
                break;
            case Command::Op::Quit:
                return;
        }
    }
}

void AudioMixer::Render(int64_t frames) {
    float* mix = mix_.data();
    while (frames > 0) {
        int64_t n = std::min<int64_t>(frames, kBlockFrames);
        // Blocks are written even when no voice plays, so the output receives silence and keeps
        // pace with the clock.
        std::fill_n(mix, n * kChannels, 0.f);
        for (auto& v : voices_)
            if (!v.done && !v.params.paused) MixVoice(v, mix, n);
        if (out_) out_->Write(mix, static_cast<size_t>(n));
        frames -= n;
    }
    // Finished voices are removed only here, after the loops over `voices_`, which frees their
    // decoders and clip references.
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

void AudioMixer::MixVoice(Voice& v, float* mix, int64_t n) {
    const int ch = v.clip->channels;
    const int64_t length = v.clip->frames;
    const float g = v.params.gain;
    const double p = v.params.pitch;
    int64_t i = 0;
    while (i < n) {
        // A fractional start, such as 10.5 after a seek or pitch change, takes the interpolating
        // path below even at pitch 1.
        if (p == 1.0 && v.segStart == std::floor(v.segStart)) {
            // Pitch 1 on a whole frame: the clip's frames as they are.
            int64_t pos = static_cast<int64_t>(v.segStart) + v.segRendered;
            if (pos >= length) {
                if (!v.params.loop) {
                    v.done = true;
                    return;
                }
                v.segStart = 0;
                v.segRendered = 0;
                continue;
            }
            const float* src = nullptr;
            // Stops at the clip's end, so a loop wraps within the block: with 100 frames left in
            // the clip and 1024 to fill, the next pass goes on from frame 0 at output frame 100.
            int64_t want = std::min(n - i, length - pos);
            int64_t got = v.Frames(pos, want, &src);
            if (got == 0) {
                // A stream that ended short of its length plays silence up to it.
                v.segRendered += want;
                i += want;
                continue;
            }
            if (ch == 1) AddMono(mix + i * kChannels, src, got, g);
            else AddStereo(mix + i * kChannels, src, got, g);
            v.segRendered += got;
            i += got;
            continue;
        }
        // Another pitch: linear interpolation between neighbouring frames.
        double x = v.Position();
        if (x >= length) {
            if (!v.params.loop || length == 0) {
                v.done = true;
                return;
            }
            // Keeps the fraction across the wrap: in a clip of 1000 frames, 1000.5 becomes 0.5, so
            // looping does not drift.
            v.segStart = std::fmod(x, static_cast<double>(length));
            v.segRendered = 0;
            x = v.segStart;
        }
        int64_t i0 = static_cast<int64_t>(x);
        float frac = static_cast<float>(x - static_cast<double>(i0));
        const float* src = nullptr;
        // Two neighbours are needed: position 10.25 gives three quarters of frame 10 and one
        // quarter of frame 11. On the last frame only one comes back and is used for both.
        int64_t got = v.Frames(i0, 2, &src);
        if (got > 0) {
            const float* a = src;
            const float* b = got > 1 ? src + ch : src;
            float l = a[0] + (b[0] - a[0]) * frac;
            float r = ch == 1 ? l : a[1] + (b[1] - a[1]) * frac;
            mix[i * kChannels] += l * g;
            mix[i * kChannels + 1] += r * g;
        }
        ++v.segRendered;
        ++i;
    }
    // Catches a clip that ends exactly with the block, where the loop stops before checking the
    // end. A 1024-frame clip filling one block is thus erased by this `Render` and not the next.
    if (!v.params.loop && v.Position() >= length) v.done = true;
}

}  // namespace Engine
