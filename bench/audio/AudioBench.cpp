// Two figures of the sound layer, each beside its peer measured in the same run:
//
// 1. Mixing: 32 sources playing for 60 s of sound through the engine (sources on the stepped
//    clock, the mixer on its thread, an output that takes every block), as a multiple of real
//    time, beside a straightforward loop that sums the same 32 clips with the same gains into a
//    stereo buffer in one thread (the arithmetic without the engine, the hand-over or the
//    thread, written as one would write it first).
// 2. Decoding: an Ogg Vorbis file decoded whole through AudioClip (the decompress-on-load path)
//    beside libsndfile's own read loop over the same bytes, at 48 kHz (the same work: the ratio
//    is what AudioClip adds) and at 44.1 kHz (with the conversion to 48 kHz, for information).
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Takes every block and keeps a checksum, so nothing of the mix can be skipped.
class CountingOutput : public AudioOutput {
public:
    void Write(const float* s, size_t frames) override {
        for (size_t i = 0; i < frames * 2; i += 64) sum += std::fabs(s[i]);
        this->frames += static_cast<int64_t>(frames);
    }
    std::string Describe() const override { return "a counter"; }
    double sum = 0;
    int64_t frames = 0;
};

std::vector<float> Tone(double hz, double seconds, int rate, int channels) {
    auto frames = static_cast<int64_t>(seconds * rate);
    std::vector<float> out(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i * channels + c)] = 0.05f * static_cast<float>(std::sin(2 * M_PI * hz * (i + c * 7) / rate));
    return out;
}

// --- mixing ---

void Mixing() {
    constexpr int kSources = 32;
    constexpr int kFrames = 60 * 60;  // 60 s at 60 frames a second
    auto& rt = Runtime::Get();
    rt.UseSteppedClock(1.0 / 60.0);
    auto out = std::make_shared<CountingOutput>();
    AudioMixer::Get().SetOutput(out);

    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < kSources; ++i) {
        int channels = i % 2 ? 2 : 1;
        clips.push_back(AudioClip::Create("tone" + std::to_string(i), Tone(220 + 20 * i, 2.0 + 0.1 * i, 48000, channels), channels, 48000));
        auto* s = GameObject::Create("Source")->AddComponent<AudioSource>();
        s->clip = clips.back();
        s->loop = true;
        s->volume = 0.5f;
        s->Play();
    }
    auto t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) rt.Step();
    AudioMixer::Get().Flush();
    double engine = Since(t0);
    double seconds = static_cast<double>(out->frames) / AudioMixer::kSampleRate;

    // The peer: the same clips summed with the same gains, one thread, no engine.
    std::vector<float> mix(2 * AudioMixer::kBlockFrames);
    std::vector<int64_t> pos(kSources, 0);
    double checksum = 0;
    auto t1 = Clock::now();
    for (int64_t done = 0; done < out->frames; done += AudioMixer::kBlockFrames) {
        int64_t n = std::min<int64_t>(AudioMixer::kBlockFrames, out->frames - done);
        std::fill(mix.begin(), mix.end(), 0.f);
        for (int v = 0; v < kSources; ++v) {
            const auto& data = *clips[v]->data();
            const float* pcm = data.pcm.data();
            int64_t p = pos[v];
            for (int64_t i = 0; i < n; ++i) {
                if (p == data.frames) p = 0;
                if (data.channels == 1) {
                    float s = pcm[p] * 0.5f;
                    mix[2 * i] += s;
                    mix[2 * i + 1] += s;
                } else {
                    mix[2 * i] += pcm[2 * p] * 0.5f;
                    mix[2 * i + 1] += pcm[2 * p + 1] * 0.5f;
                }
                ++p;
            }
            pos[v] = p;
        }
        for (size_t i = 0; i < static_cast<size_t>(2 * n); i += 64) checksum += std::fabs(mix[i]);
    }
    double plain = Since(t1);

    std::printf("mixing %d sources (half mono, half stereo, 48 kHz), %.0f s of sound:\n", kSources, seconds);
    std::printf("  through the engine and the mixer thread %8.1f ms  %7.0fx real time\n", engine * 1e3, seconds / engine);
    std::printf("  peer: plain single-thread mix loop      %8.1f ms  %7.0fx real time\n", plain * 1e3, seconds / plain);
    std::printf("  ratio engine / peer                     %8.2f    (checksums %.3f %.3f)\n", plain / engine, out->sum, checksum);
    rt.Reset();
    AudioMixer::Get().Shutdown();
}

// --- decoding ---

struct Memory {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
    static sf_count_t Len(void* u) { return static_cast<sf_count_t>(static_cast<Memory*>(u)->bytes.size()); }
    static sf_count_t Seek(sf_count_t off, int whence, void* u) {
        auto* m = static_cast<Memory*>(u);
        sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : static_cast<sf_count_t>(m->bytes.size());
        m->pos = std::clamp<sf_count_t>(base + off, 0, static_cast<sf_count_t>(m->bytes.size()));
        return m->pos;
    }
    static sf_count_t Read(void* out, sf_count_t n, void* u) {
        auto* m = static_cast<Memory*>(u);
        sf_count_t k = std::clamp<sf_count_t>(static_cast<sf_count_t>(m->bytes.size()) - m->pos, 0, n);
        std::memcpy(out, m->bytes.data() + m->pos, static_cast<size_t>(k));
        m->pos += k;
        return k;
    }
    static sf_count_t Write(const void* in, sf_count_t n, void* u) {
        auto* m = static_cast<Memory*>(u);
        if (m->pos + n > static_cast<sf_count_t>(m->bytes.size())) m->bytes.resize(static_cast<size_t>(m->pos + n));
        std::memcpy(m->bytes.data() + m->pos, in, static_cast<size_t>(n));
        m->pos += n;
        return n;
    }
    static sf_count_t Tell(void* u) { return static_cast<Memory*>(u)->pos; }
};
SF_VIRTUAL_IO kIo{&Memory::Len, &Memory::Seek, &Memory::Read, &Memory::Write, &Memory::Tell};

std::vector<uint8_t> EncodeOgg(int rate, double seconds) {
    Memory m;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open_virtual(&kIo, SFM_WRITE, &info, &m);
    auto tone = Tone(440, seconds, rate, 2);
    // In blocks: the Vorbis encoder behind libsndfile does not take a minute in one call.
    const sf_count_t frames = static_cast<sf_count_t>(tone.size() / 2);
    for (sf_count_t at = 0; at < frames; at += 4096)
        sf_writef_float(f, tone.data() + 2 * at, std::min<sf_count_t>(4096, frames - at));
    sf_close(f);
    return m.bytes;
}

// libsndfile's own loop: open, read 4096 frames at a time into one buffer, close.
int64_t PlainRead(const std::vector<uint8_t>& bytes, std::vector<float>& into) {
    Memory m;
    m.bytes = bytes;
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&kIo, SFM_READ, &info, &m);
    into.resize(static_cast<size_t>(info.frames * info.channels));
    int64_t total = 0;
    for (sf_count_t got; (got = sf_readf_float(f, into.data() + total * info.channels,
                                               std::min<sf_count_t>(4096, info.frames - total))) > 0;)
        total += got;
    sf_close(f);
    return total;
}

template <class F>
double Best(int runs, F f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto t = Clock::now();
        f();
        best = std::min(best, Since(t));
    }
    return best;
}

void Decoding() {
    constexpr double kSeconds = 60;
    std::printf("decoding %.0f s of stereo Ogg Vorbis (best of 5):\n", kSeconds);
    for (int rate : {48000, 44100}) {
        auto ogg = EncodeOgg(rate, kSeconds);
        std::vector<float> plainOut;
        int64_t plainFrames = 0, clipFrames = 0;
        double plain = Best(5, [&] { plainFrames = PlainRead(ogg, plainOut); });
        double clip = Best(5, [&] {
            auto c = AudioClip::LoadFromMemory("music", ogg);
            clipFrames = c ? c->data()->frames : 0;
        });
        std::printf("  %5d Hz (%4.0f KB): AudioClip %7.1f ms (%ld frames at 48 kHz), peer: libsndfile read loop %7.1f ms"
                    " -> ratio %.2f%s\n",
                    rate, ogg.size() / 1024.0, clip * 1e3, static_cast<long>(clipFrames), plain * 1e3, plain / clip,
                    rate == 48000 ? "" : " (includes the conversion to 48 kHz)");
        (void)plainFrames;
    }
}

}  // namespace

int main() {
    Log::ClearSinks();
    Mixing();
    Decoding();
    return 0;
}
