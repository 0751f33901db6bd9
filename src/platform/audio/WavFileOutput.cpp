/*
 * Opens a WAV file through libsndfile, appends the mixer's blocks to it with a periodic header
 * update, and finishes the file on Close or destruction.
 */
#include "platform/audio/WavFileOutput.h"

#include <sndfile.h>

#include <mutex>

#include "platform/audio/AudioClipData.h"
#include "platform/audio/AudioDecoder.h"

namespace Engine {

WavFileOutput::~WavFileOutput() { Close(); }

Tovela::Result<std::shared_ptr<WavFileOutput>> WavFileOutput::Create(const std::string& path) {
    using R = Tovela::Result<std::shared_ptr<WavFileOutput>>;
    SF_INFO info{};
    info.samplerate = AudioClipData::kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = nullptr;
    {
        // Also covers the message: sf_strerror(nullptr) reads libsndfile's global error, which
        // another open could replace.
        std::lock_guard lock(AudioDecoder::OpenLock());
        file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!file) return R::Fail("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    std::shared_ptr<WavFileOutput> out(new WavFileOutput());
    out->file_ = file;
    out->path_ = path;
    return R(std::move(out));
}

void WavFileOutput::Write(const float* samples, size_t frames) {
    if (!file_ || frames == 0) return;
    written_ += sf_writef_float(file_, samples, static_cast<sf_count_t>(frames));
    sinceHeader_ += static_cast<int64_t>(frames);
    // With blocks of 512 frames the header is rewritten at the 94th block, at 48128 frames.
    if (sinceHeader_ >= AudioClipData::kRate) {
        sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        sinceHeader_ = 0;
    }
}

void WavFileOutput::Close() {
    if (!file_) return;
    sf_close(file_);
    // Makes a second Close, such as the destructor's, and any later Write do nothing.
    file_ = nullptr;
}

}  // namespace Engine
