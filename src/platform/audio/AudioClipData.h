// The sound behind an audio clip, as the mixer reads it. Made once when the clip is loaded and
// never changed afterwards, so the main thread and the mixer thread share it without a lock;
// a voice that is still playing keeps it alive after its clip object is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// How a clip holds its sound (the names and values of the engines' import setting).
enum class AudioClipLoadType {
    DecompressOnLoad = 0,    // decoded whole at load into 48 kHz float frames
    CompressedInMemory = 1,  // kept encoded, decoded as it plays (what Streaming does for bytes)
    Streaming = 2,           // decoded as it plays, from its file or its encoded bytes
};

struct AudioClipData {
    // The mixer's format: every clip is played as 48 kHz float frames of one or two channels.
    static constexpr int kRate = 48000;

    // As stored in the file.
    int sourceChannels = 0;
    int sourceRate = 0;
    int64_t sourceFrames = 0;

    // As played: 1 or 2 channels (more are folded to two), `frames` at kRate.
    int channels = 0;
    int64_t frames = 0;

    bool streaming = false;
    // Decompressed clips: `frames * channels` interleaved samples.
    std::vector<float> pcm;
    // Streaming clips: the encoded bytes (from a bundle or memory), or else the file to read.
    std::shared_ptr<const std::vector<uint8_t>> encoded;
    std::string path;
};

}  // namespace Engine
