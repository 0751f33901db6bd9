// Reads sound files as the mixer plays them: 48 kHz float frames of one or two channels,
// decoded with libsndfile and converted from other rates with libsamplerate.
//
// Accepted: WAV (8/16/24/32-bit PCM, 32/64-bit float, A-law, u-law), Ogg Vorbis and FLAC, told by
// their leading bytes and confirmed by the decoder. libsndfile reads many more containers and
// codecs; they are refused before it parses them, because content only ever carries these three
// and every other parser is attack surface for bytes that came over the network.
//
// Refused with a reason: bytes of another kind, a header the decoder rejects, absurd header
// values (no channels or more than 8, a rate outside 1 kHz..384 kHz, no frames), and a sound
// longer than the length limit. More than two channels are folded to two (even channels left,
// odd right). A decoder error part-way through is reported by `failed()`.
//
// One decoder belongs to one thread at a time; different decoders may run on different threads
// (clips load on the main thread while the mixer streams on its own).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioClipData.h"
#include "util/Result.h"

struct sf_private_tag;
struct SRC_STATE_tag;
struct SF_INFO;

namespace Engine {

class AudioDecoder {
public:
    // What the file holds, from its header.
    struct Info {
        int channels = 0;
        int rate = 0;
        int64_t frames = 0;
        const char* format = "";  // "WAV", "Ogg Vorbis", "FLAC"
    };

    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // `maxSeconds` bounds the length the header may claim (the clip length limit).
    static Tovela::Result<std::unique_ptr<AudioDecoder>> Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                              double maxSeconds);
    static Tovela::Result<std::unique_ptr<AudioDecoder>> OpenFile(const std::string& path, double maxSeconds);

    const Info& info() const { return info_; }
    int channels() const { return channels_; }  // as read: 1 or 2
    // The length at 48 kHz that the header promises (the stream may end a little earlier).
    int64_t frames() const { return frames_; }

    // Up to `count` frames into `out` (`channels()` interleaved floats each); fewer only at the
    // end of the sound, 0 once it is over.
    int64_t Read(float* out, int64_t count);
    // Back to the first frame; false when the source cannot seek.
    bool Rewind();
    // True once the decoder reported an error while reading.
    bool failed() const { return failed_; }

    // libsndfile keeps the reason of a failed open in one global slot; every open of a sound
    // file (clips loading on the main thread, streams starting on the mixer thread, a WAV
    // output being created) takes this lock around the open and the reading of that reason.
    static std::mutex& OpenLock();

    // Decodes a whole sound into clip data (the decompress-on-load path, and the content
    // build's check). A sound that decodes longer than `maxSeconds` is refused.
    static Tovela::Result<std::shared_ptr<AudioClipData>> DecodeAll(std::unique_ptr<AudioDecoder> decoder,
                                                                    double maxSeconds);

private:
    struct MemoryFile;
    AudioDecoder() = default;
    // Both openers' end: `open` (called under `OpenLock`) opens the sound and fills in its
    // format; a sound the decoder accepts goes on to `Finish`.
    static Tovela::Result<std::unique_ptr<AudioDecoder>> OpenWith(std::unique_ptr<AudioDecoder> d,
                                                                  const std::function<sf_private_tag*(SF_INFO&)>& open,
                                                                  double maxSeconds);
    static Tovela::Result<std::unique_ptr<AudioDecoder>> Finish(std::unique_ptr<AudioDecoder> d, double maxSeconds);
    // Source frames, folded to `channels_`, into `in_`; false at the end.
    bool Fill();

    sf_private_tag* file_ = nullptr;
    SRC_STATE_tag* converter_ = nullptr;
    std::unique_ptr<MemoryFile> memory_;
    Info info_;
    int channels_ = 0;
    int64_t frames_ = 0;
    int64_t encodedBytes_ = 0;  // the size of the file or bytes
    double ratio_ = 1;
    std::vector<float> raw_;  // source frames as read, all channels
    std::vector<float> in_;   // folded source frames waiting for the converter
    size_t inPos_ = 0;        // first unread frame in `in_`
    size_t inCount_ = 0;      // frames left in `in_`
    bool endOfInput_ = false;
    bool failed_ = false;
};

}  // namespace Engine
