/*
 * Makes clips from encoded bytes, files or raw samples. The factories fill an AudioClipData and
 * hand it to Make as read-only: fully decoded clips carry pcm, while the others carry their bytes
 * or path and the lengths taken from the header. LoadFromMemory is Decode plus a log line. The
 * length limit is one process-wide setting read while loading, so changing it leaves existing
 * clips as they are.
 */
#include "platform/audio/AudioClip.h"

#include <samplerate.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/audio/AudioDecoder.h"
#include "platform/engine/Log.h"

namespace Engine {

using Tovela::Result;

namespace {

double maxLengthSetting = 30 * 60;

// "sounds/boom.ogg" gives "boom"; a leading dot is not taken for an extension, so ".ogg" stays
// whole.
std::string Stem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return (dot == std::string::npos || dot == 0) ? file : file.substr(0, dot);
}

// Copies only what the opened header tells, without decoding a frame. The caller must still set
// either the encoded bytes or the path.
std::shared_ptr<AudioClipData> StreamingData(const AudioDecoder& d) {
    auto data = std::make_shared<AudioClipData>();
    data->sourceChannels = d.info().channels;
    data->sourceRate = d.info().rate;
    data->sourceFrames = d.info().frames;
    data->channels = d.channels();
    data->frames = d.frames();
    data->streaming = true;
    return data;
}

std::shared_ptr<AudioClip> Make(const std::string& name, std::shared_ptr<const AudioClipData> data,
                                AudioClipLoadType loadType) {
    auto clip = std::make_shared<AudioClip>(std::move(data), loadType);
    clip->SetName(name);
    return clip;
}

}  // namespace

// data must not be null. data_ is declared first, so it is set before the other members are read
// through it. Those copies let length() and the other getters keep answering after DestroyNow has
// dropped the data.
AudioClip::AudioClip(std::shared_ptr<const AudioClipData> data, AudioClipLoadType loadType)
    : data_(std::move(data)),
      loadType_(loadType),
      sourceChannels_(data_->sourceChannels),
      sourceRate_(data_->sourceRate),
      sourceFrames_(data_->sourceFrames),
      playedFrames_(data_->frames) {}

double AudioClip::maxLengthSeconds() { return maxLengthSetting; }
// Zero, negative and NaN settings all become 0, which refuses every clip that has a frame.
void AudioClip::SetMaxLengthSeconds(double seconds) { maxLengthSetting = seconds > 0 ? seconds : 0; }

// Based on the frames played at 48 kHz, so 24000 frames give 0.5 seconds whatever the stored rate.
float AudioClip::length() const { return static_cast<float>(static_cast<double>(playedFrames_) / AudioClipData::kRate); }
int AudioClip::samples() const { return static_cast<int>(sourceFrames_); }
int AudioClip::channels() const { return sourceChannels_; }
int AudioClip::frequency() const { return sourceRate_; }

void AudioClip::DestroyNow() {
    data_.reset();
    Object::DestroyNow();
}

Result<std::shared_ptr<AudioClip>> AudioClip::Decode(const std::string& name,
                                                     std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                     AudioClipLoadType loadType) {
    using R = Result<std::shared_ptr<AudioClip>>;
    // Opening happens for streaming clips too, so a bad header is refused at load and not at the
    // first play. The pointer is copied, not moved, because a streaming clip keeps the same bytes
    // below.
    auto decoder = AudioDecoder::Open(bytes, maxLengthSetting);
    if (!decoder) return R::Fail(decoder.error());
    if (loadType == AudioClipLoadType::DecompressOnLoad) {
        auto data = AudioDecoder::DecodeAll(std::move(decoder).value(), maxLengthSetting);
        if (!data) return R::Fail(data.error());
        return R(Make(name, std::move(data).value(), loadType));
    }
    auto data = StreamingData(*decoder.value());
    data->encoded = std::move(bytes);
    return R(Make(name, std::move(data), loadType));
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(const std::string& name, std::vector<uint8_t> bytes,
                                                     AudioClipLoadType loadType) {
    auto clip = Decode(name, std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), loadType);
    if (!clip) {
        Log::Error("AudioClip \"" + name + "\" " + clip.error());
        return nullptr;
    }
    return std::move(clip).value();
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& path, AudioClipLoadType loadType) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        Log::Error("AudioClip \"" + path + "\" " + why);
        return nullptr;
    };
    if (loadType == AudioClipLoadType::CompressedInMemory) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail("cannot be opened");
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto clip = Decode(Stem(path), std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), loadType);
        return clip ? std::move(clip).value() : fail(clip.error());
    }
    auto decoder = AudioDecoder::OpenFile(path, maxLengthSetting);
    if (!decoder) return fail(decoder.error());
    if (loadType == AudioClipLoadType::Streaming) {
        auto data = StreamingData(*decoder.value());
        // The decoder was needed only for the header and closes on return; the clip keeps just the
        // path, so the file has to stay readable while the clip is in use.
        data->path = path;
        return Make(Stem(path), std::move(data), loadType);
    }
    auto data = AudioDecoder::DecodeAll(std::move(decoder).value(), maxLengthSetting);
    if (!data) return fail(data.error());
    return Make(Stem(path), std::move(data).value(), loadType);
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, const std::vector<float>& samples, int channels,
                                             int frequency) {
    // The same channel and rate limits that AudioDecoder applies to encoded sounds.
    if (channels < 1 || channels > 8 || frequency < 1000 || frequency > 384000) return nullptr;
    // The division drops an incomplete last frame: 7 stereo samples make 3 frames.
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    if (frames == 0 || static_cast<double>(frames) / frequency > maxLengthSetting) return nullptr;
    auto data = std::make_shared<AudioClipData>();
    data->sourceChannels = channels;
    data->sourceRate = frequency;
    data->sourceFrames = frames;
    data->channels = std::min(channels, 2);
    const int ch = data->channels;
    std::vector<float> folded(static_cast<size_t>(frames * ch));
    for (int64_t f = 0; f < frames; ++f) {
        if (channels <= 2) {
            for (int c = 0; c < ch; ++c) folded[f * ch + c] = samples[f * channels + c];
            continue;
        }
        // Even channels go left and odd ones right, as in AudioDecoder::Fill. With five channels
        // the left is the average of 0, 2 and 4, and the right that of 1 and 3.
        float l = 0, r = 0;
        for (int c = 0; c < channels; ++c) (c % 2 == 0 ? l : r) += samples[f * channels + c];
        folded[f * 2] = l / static_cast<float>((channels + 1) / 2);
        folded[f * 2 + 1] = r / static_cast<float>(channels / 2);
    }
    if (frequency == AudioClipData::kRate) {
        data->pcm = std::move(folded);
        data->frames = frames;
    } else {
        const double ratio = static_cast<double>(AudioClipData::kRate) / frequency;
        const int64_t out = std::llround(static_cast<double>(frames) * ratio);
        // The 16 extra frames give the converter room to overshoot. One second at 44100 Hz gets
        // 48016 frames of space and is cut to 48000 below; if the converter yields fewer, the tail
        // stays silent.
        data->pcm.assign(static_cast<size_t>((out + 16) * ch), 0.f);
        SRC_DATA d{};
        d.data_in = folded.data();
        d.input_frames = static_cast<long>(frames);
        d.data_out = data->pcm.data();
        d.output_frames = static_cast<long>(out + 16);
        d.src_ratio = ratio;
        if (src_simple(&d, SRC_SINC_FASTEST, ch) != 0) return nullptr;
        data->pcm.resize(static_cast<size_t>(out * ch));
        data->frames = out;
    }
    return Make(name, std::move(data), AudioClipLoadType::DecompressOnLoad);
}

}  // namespace Engine
