// A mixer output that writes what it is given into a WAV file (48 kHz, stereo, 16-bit PCM;
// samples beyond full scale are clipped, not wrapped). The header is brought up to date about
// once a second, so a run that is killed still leaves a file that players open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"
#include "util/Result.h"

struct sf_private_tag;

namespace Engine {

class WavFileOutput : public AudioOutput {
public:
    ~WavFileOutput() override;

    // Creates (or truncates) the file; the reason when that fails.
    static Tovela::Result<std::shared_ptr<WavFileOutput>> Create(const std::string& path);

    void Write(const float* samples, size_t frames) override;
    void Close() override;
    std::string Describe() const override { return "the WAV file " + path_; }

    const std::string& path() const { return path_; }
    // Frames written so far; read it once the mixer has stopped (or been flushed).
    int64_t framesWritten() const { return written_; }

private:
    WavFileOutput() = default;
    sf_private_tag* file_ = nullptr;
    std::string path_;
    int64_t written_ = 0;
    int64_t sinceHeader_ = 0;
};

}  // namespace Engine
