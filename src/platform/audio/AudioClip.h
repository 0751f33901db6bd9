// Audio clips: sounds that sources play. A clip is loaded from a file or from bytes (an asset of
// a bundle) in WAV, Ogg Vorbis or FLAC, or made from samples in memory.
//
// Load types: "decompress on load" decodes the whole sound at load into 48 kHz float frames
// (short effects: nothing to decode while playing); "streaming" keeps the file (or, for bytes,
// the encoded bytes) and every voice decodes its own way through it as it plays (long music:
// a few kilobytes per voice instead of the whole decoded sound). "Compressed in memory" streams
// from the bytes too; for a file it reads the file into memory first.
//
// Bad input: bytes that are not one of the three formats, a header the decoder refuses, absurd
// header values, or a sound longer than `maxLengthSeconds()` (30 minutes unless changed) give
// no clip. `LoadFromFile` and `LoadFromMemory` then log one error line naming the asset;
// `Decode` gives the reason to a caller who words the line itself (a bundle names its asset).
//
// `length`, `samples`, `channels` and `frequency` describe the sound as stored; the mixer plays
// every clip at 48 kHz, so `data()->frames` is the length it plays in 48 kHz frames. Main thread
// only, like every engine object; the data behind it is shared read-only with the mixer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClipData.h"
#include "platform/engine/Object.h"
#include "util/Result.h"

namespace Engine {

class AudioClip : public Object {
public:
    // Use the factories; the constructor is public only for make_shared.
    AudioClip(std::shared_ptr<const AudioClipData> data, AudioClipLoadType loadType);

    static std::shared_ptr<AudioClip> LoadFromFile(const std::string& path,
                                                   AudioClipLoadType loadType = AudioClipLoadType::DecompressOnLoad);
    static std::shared_ptr<AudioClip> LoadFromMemory(const std::string& name, std::vector<uint8_t> bytes,
                                                     AudioClipLoadType loadType = AudioClipLoadType::DecompressOnLoad);
    // The same without the log line: the reason of a refusal is the error.
    static Tovela::Result<std::shared_ptr<AudioClip>> Decode(const std::string& name,
                                                             std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                             AudioClipLoadType loadType);
    // A clip of `samples` (interleaved, `channels` per frame, at `frequency` Hz), converted to
    // the mixer's rate at once. Nothing for empty or impossible input.
    static std::shared_ptr<AudioClip> Create(const std::string& name, const std::vector<float>& samples, int channels,
                                             int frequency);

    float length() const;  // seconds
    int samples() const;   // frames as stored
    int channels() const;
    int frequency() const;
    AudioClipLoadType loadType() const { return loadType_; }

    // The sound as the mixer plays it; null once the clip has been destroyed.
    const std::shared_ptr<const AudioClipData>& data() const { return data_; }

    // The longest clip accepted (a setting; 1800 s unless changed).
    static double maxLengthSeconds();
    static void SetMaxLengthSeconds(double seconds);

protected:
    // A destroyed clip lets go of its sound; voices still playing it keep their own reference.
    void DestroyNow() override;

private:
    std::shared_ptr<const AudioClipData> data_;
    AudioClipLoadType loadType_;
    int sourceChannels_, sourceRate_;
    int64_t sourceFrames_, playedFrames_;
};

}  // namespace Engine
