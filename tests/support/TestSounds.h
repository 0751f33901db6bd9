// Sounds for the tests, made in memory: tones, encoded as WAV, FLAC or Ogg Vorbis by libsndfile,
// and WAV files read back as 16-bit samples.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Tovela::Test {

// `seconds` of a sine at `hz`, `amplitude` peak, the same on every channel (interleaved).
inline std::vector<float> Tone(double hz, double seconds, int rate, int channels = 1, float amplitude = 0.5f) {
    const int64_t frames = std::llround(seconds * rate);
    std::vector<float> out(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i) {
        float s = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i * channels + c)] = s;
    }
    return out;
}

namespace detail {
struct Growing {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
    static sf_count_t Length(void* u) { return static_cast<sf_count_t>(static_cast<Growing*>(u)->bytes.size()); }
    static sf_count_t Seek(sf_count_t off, int whence, void* u) {
        auto* g = static_cast<Growing*>(u);
        sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? g->pos : static_cast<sf_count_t>(g->bytes.size());
        g->pos = std::max<sf_count_t>(0, base + off);
        return g->pos;
    }
    static sf_count_t Read(void* out, sf_count_t n, void* u) {
        auto* g = static_cast<Growing*>(u);
        sf_count_t k = std::clamp<sf_count_t>(static_cast<sf_count_t>(g->bytes.size()) - g->pos, 0, n);
        std::memcpy(out, g->bytes.data() + g->pos, static_cast<size_t>(k));
        g->pos += k;
        return k;
    }
    static sf_count_t Write(const void* in, sf_count_t n, void* u) {
        auto* g = static_cast<Growing*>(u);
        if (g->pos + n > static_cast<sf_count_t>(g->bytes.size())) g->bytes.resize(static_cast<size_t>(g->pos + n));
        std::memcpy(g->bytes.data() + g->pos, in, static_cast<size_t>(n));
        g->pos += n;
        return n;
    }
    static sf_count_t Tell(void* u) { return static_cast<Growing*>(u)->pos; }
};
}  // namespace detail

// The samples encoded in `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | ...,
// SF_FORMAT_OGG | SF_FORMAT_VORBIS); empty when libsndfile refuses the combination.
inline std::vector<uint8_t> Encode(const std::vector<float>& samples, int channels, int rate,
                                   int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    detail::Growing g;
    SF_VIRTUAL_IO io{&detail::Growing::Length, &detail::Growing::Seek, &detail::Growing::Read,
                     &detail::Growing::Write, &detail::Growing::Tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &g);
    if (!f) return {};
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(f);
    return g.bytes;
}

inline std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A WAV file read back: its rate, channels and 16-bit samples (interleaved).
struct WavRead {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

inline WavRead ReadWav(const std::string& path) {
    WavRead out;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return out;
    out.rate = info.samplerate;
    out.channels = info.channels;
    out.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_count_t got = sf_readf_short(f, out.samples.data(), info.frames);
    out.samples.resize(static_cast<size_t>(got * info.channels));
    sf_close(f);
    return out;
}

}  // namespace Tovela::Test
