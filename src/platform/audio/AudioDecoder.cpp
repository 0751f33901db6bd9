/*
 * Decodes WAV, Ogg Vorbis and FLAC into 48 kHz float frames of one or two channels. Open and
 * OpenFile check the leading bytes, OpenWith runs the parser, and Finish checks the header values
 * before it prepares buffers and converter; a decoder refused on the way is destroyed with its
 * file. Read then delivers frames, using Fill when channels must be folded or the rate converted,
 * and DecodeAll repeats Read to make a whole clip. The read position and leftover input live in
 * the decoder, so each voice needs its own.
 */
#include "platform/audio/AudioDecoder.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Engine {

using Tovela::Result;

namespace {

constexpr int kMaxChannels = 8;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr int64_t kReadFrames = 1024;
constexpr int64_t kConverterSlack = 16;  // frames a rate conversion may fall short by

// The kind the leading bytes announce, before any parser sees the rest.
const char* Sniff(const uint8_t* p, size_t n) {
    // Bytes 4 to 7 hold the RIFF size and are not compared. The length tests come first so that
    // short input is not read past its end.
    if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0) return "WAV";
    if (n >= 4 && std::memcmp(p, "OggS", 4) == 0) return "Ogg Vorbis";
    if (n >= 4 && std::memcmp(p, "fLaC", 4) == 0) return "FLAC";
    return nullptr;
}

// The container alone is not enough: an Ogg file whose stream is not Vorbis passes Sniff and is
// refused here.
bool Accepted(int format) {
    int major = format & SF_FORMAT_TYPEMASK, sub = format & SF_FORMAT_SUBMASK;
    switch (major) {
        case SF_FORMAT_WAV:
            return sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_16 || sub == SF_FORMAT_PCM_24 ||
                   sub == SF_FORMAT_PCM_32 || sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE ||
                   sub == SF_FORMAT_ULAW || sub == SF_FORMAT_ALAW;
        case SF_FORMAT_OGG:
            return sub == SF_FORMAT_VORBIS;
        case SF_FORMAT_FLAC:
            return sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_16 || sub == SF_FORMAT_PCM_24;
        default:
            return false;
    }
}

std::string Duration(double seconds) {
    char buf[48];
    // 90 reads "90.0 seconds" and 1800 reads "30.0 minutes".
    if (seconds < 120) std::snprintf(buf, sizeof buf, "%.1f seconds", seconds);
    else std::snprintf(buf, sizeof buf, "%.1f minutes", seconds / 60.0);
    return buf;
}

}  // namespace

// A read-only file over bytes shared with the clip; each decoder has its own position.
struct AudioDecoder::MemoryFile {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    sf_count_t pos = 0;

    static sf_count_t Length(void* self) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(self)->bytes->size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
        auto* m = static_cast<MemoryFile*>(self);
        sf_count_t size = static_cast<sf_count_t>(m->bytes->size());
        sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : size;
        sf_count_t to = base + offset;
        // Seeking exactly to the end is allowed. A refused seek leaves the position unchanged.
        if (to < 0 || to > size) return -1;
        m->pos = to;
        return to;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* self) {
        auto* m = static_cast<MemoryFile*>(self);
        sf_count_t size = static_cast<sf_count_t>(m->bytes->size());
        // With 100 bytes and the position at 90, a request for 20 gives 10 and the next one gives
        // 0, which the parser takes as the end.
        sf_count_t n = std::clamp<sf_count_t>(size - m->pos, 0, std::max<sf_count_t>(count, 0));
        if (n > 0) std::memcpy(out, m->bytes->data() + m->pos, static_cast<size_t>(n));
        m->pos += n;
        return n;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* self) { return static_cast<MemoryFile*>(self)->pos; }
};

std::mutex& AudioDecoder::OpenLock() {
    static std::mutex m;
    return m;
}

AudioDecoder::~AudioDecoder() {
    // Either pointer may be null when opening stopped early. The file is closed here, before the
    // members are destroyed, because its callbacks read through memory_.
    if (converter_) src_delete(converter_);
    if (file_) sf_close(file_);
}

Result<std::unique_ptr<AudioDecoder>> AudioDecoder::Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                         double maxSeconds) {
    if (!bytes || bytes->empty()) return Result<std::unique_ptr<AudioDecoder>>::Fail("holds no bytes");
    const char* kind = Sniff(bytes->data(), bytes->size());
    if (!kind) return Result<std::unique_ptr<AudioDecoder>>::Fail("is not a WAV, Ogg Vorbis or FLAC sound");
    std::unique_ptr<AudioDecoder> d(new AudioDecoder());
    d->info_.format = kind;
    d->encodedBytes_ = static_cast<int64_t>(bytes->size());
    d->memory_ = std::make_unique<MemoryFile>();
    d->memory_->bytes = std::move(bytes);
    // Taken before d is moved away. The MemoryFile sits on the heap, so its address stays the same
    // when ownership of the decoder passes on.
    MemoryFile* memory = d->memory_.get();
    return OpenWith(
        std::move(d),
        [memory](SF_INFO& sf) {
            SF_VIRTUAL_IO io{&MemoryFile::Length, &MemoryFile::Seek, &MemoryFile::Read, &MemoryFile::Write,
                             &MemoryFile::Tell};
            return sf_open_virtual(&io, SFM_READ, &sf, memory);
        },
        maxSeconds);
}

Result<std::unique_ptr<AudioDecoder>> AudioDecoder::OpenFile(const std::string& path, double maxSeconds) {
    uint8_t head[12] = {};
    size_t got = 0;
    int64_t size = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        // A size that cannot be found ends up as 0 or negative; DecodeAll then simply starts with
        // a small buffer.
        if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
        std::fclose(f);
    } else {
        return Result<std::unique_ptr<AudioDecoder>>::Fail("cannot be opened");
    }
    const char* kind = Sniff(head, got);
    if (!kind) return Result<std::unique_ptr<AudioDecoder>>::Fail("is not a WAV, Ogg Vorbis or FLAC sound");
    std::unique_ptr<AudioDecoder> d(new AudioDecoder());
    d->info_.format = kind;
    d->encodedBytes_ = size;
    return OpenWith(
        std::move(d), [&path](SF_INFO& sf) { return sf_open(path.c_str(), SFM_READ, &sf); }, maxSeconds);
}

// The part common to bytes and files; `open` is the only difference. It fills sf from the header,
// and an early return destroys d and so closes whatever it had opened.
Result<std::unique_ptr<AudioDecoder>> AudioDecoder::OpenWith(std::unique_ptr<AudioDecoder> d,
                                                             const std::function<sf_private_tag*(SF_INFO&)>& open,
                                                             double maxSeconds) {
    SF_INFO sf{};
    {
        // With a null handle, sf_strerror reports the library's shared error of the last failed
        // open. The lock therefore covers both the open and the reading of its message, or another
        // thread's failure could be reported here.
        std::lock_guard lock(OpenLock());
        d->file_ = open(sf);
        if (!d->file_)
            return Result<std::unique_ptr<AudioDecoder>>::Fail(std::string("is not a sound the decoder accepts: ") +
                                                               sf_strerror(nullptr));
    }
    if (!Accepted(sf.format)) return Result<std::unique_ptr<AudioDecoder>>::Fail("uses an encoding other than PCM, Vorbis or FLAC");
    d->info_.channels = sf.channels;
    d->info_.rate = sf.samplerate;
    d->info_.frames = sf.frames;
    return Finish(std::move(d), maxSeconds);
}

// The order matters: the channel and rate checks come before the divisions and buffer sizes that
// rely on them.
Result<std::unique_ptr<AudioDecoder>> AudioDecoder::Finish(std::unique_ptr<AudioDecoder> d, double maxSeconds) {
    using R = Result<std::unique_ptr<AudioDecoder>>;
    const Info& i = d->info_;
    if (i.channels < 1 || i.channels > kMaxChannels)
        return R::Fail("has " + std::to_string(i.channels) + " channels; a clip has 1 to " + std::to_string(kMaxChannels));
    if (i.rate < kMinRate || i.rate > kMaxRate)
        return R::Fail("has a sample rate of " + std::to_string(i.rate) + " Hz; a clip has 1000 to 384000 Hz");
    if (i.frames <= 0) return R::Fail("holds no sound frames");
    double seconds = static_cast<double>(i.frames) / i.rate;
    // This trusts the header's frame count; DecodeAll applies the limit again to the frames that
    // really come out.
    if (seconds > maxSeconds) return R::Fail("is " + Duration(seconds) + " long; clips may be at most " + Duration(maxSeconds));

    d->channels_ = std::min(i.channels, 2);
    d->ratio_ = static_cast<double>(AudioClipData::kRate) / i.rate;
    // 22050 frames at 44100 Hz are expected to play as 24000 frames.
    d->frames_ = i.rate == AudioClipData::kRate ? i.frames : std::llround(static_cast<double>(i.frames) * d->ratio_);
    if (i.rate != AudioClipData::kRate) {
        int error = 0;
        // The converter is made for the folded channel count, so folding has to come before
        // conversion.
        d->converter_ = src_new(SRC_SINC_FASTEST, d->channels_, &error);
        if (!d->converter_) return R::Fail(std::string("cannot be converted to 48 kHz: ") + src_strerror(error));
    }
    // raw_ holds frames with the file's channels, in_ with the output's: a six-channel sound needs
    // 6144 and 2048 floats.
    d->raw_.resize(static_cast<size_t>(kReadFrames * i.channels));
    d->in_.resize(static_cast<size_t>(kReadFrames * d->channels_));
    return R(std::move(d));
}

// Replaces the contents of in_ with the next block, already folded. It discards leftover input, so
// Read calls it only when inCount_ is 0. False means the end or a failure, and failed_ tells
// which.
bool AudioDecoder::Fill() {
    inPos_ = 0;
    inCount_ = 0;
    if (failed_) return false;
    sf_count_t got = sf_readf_float(file_, raw_.data(), kReadFrames);
    if (got <= 0) {
        if (sf_error(file_) != SF_ERR_NO_ERROR) failed_ = true;
        return false;
    }
    const int sc = info_.channels;
    if (sc <= 2) {
        std::copy_n(raw_.data(), static_cast<size_t>(got * sc), in_.data());
    } else {
        // Even channels to the left, odd to the right, each side averaged.
        const float leftShare = 1.0f / static_cast<float>((sc + 1) / 2), rightShare = 1.0f / static_cast<float>(sc / 2);
        // With three channels, the left is the average of 0 and 2, and the right is channel 1
        // alone.
        for (sf_count_t f = 0; f < got; ++f) {
            float l = 0, r = 0;
            for (int c = 0; c < sc; ++c) (c % 2 == 0 ? l : r) += raw_[static_cast<size_t>(f * sc + c)];
            in_[static_cast<size_t>(f * 2)] = l * leftShare;
            in_[static_cast<size_t>(f * 2 + 1)] = r * rightShare;
        }
    }
    inCount_ = static_cast<size_t>(got);
    return true;
}

// Counts are in frames, and offsets into the buffers are frames times channels. Fewer frames than
// asked for means that the sound has ended or failed, which DecodeAll relies on to stop.
int64_t AudioDecoder::Read(float* out, int64_t count) {
    int64_t produced = 0;
    const int ch = channels_;
    if (!converter_ && info_.channels <= 2) {
        // Nothing to fold or convert: the decoder writes straight into the caller's frames.
        while (produced < count && !endOfInput_ && !failed_) {
            sf_count_t got = sf_readf_float(file_, out + produced * ch, count - produced);
            if (got <= 0) {
                if (sf_error(file_) != SF_ERR_NO_ERROR) failed_ = true;
                endOfInput_ = true;
                break;
            }
            produced += got;
        }
        return produced;
    }
    if (!converter_) {
        while (produced < count) {
            // endOfInput_ is remembered between calls, so a later Read does not go back to the
            // file after its end.
            if (inCount_ == 0 && (endOfInput_ || !Fill())) {
                endOfInput_ = true;
                break;
            }
            size_t n = std::min<size_t>(inCount_, static_cast<size_t>(count - produced));
            std::copy_n(in_.data() + inPos_ * ch, n * ch, out + produced * ch);
            inPos_ += n;
            inCount_ -= n;
            produced += static_cast<int64_t>(n);
        }
        return produced;
    }
    while (produced < count) {
        // Running out of input does not end the loop: the converter holds back some frames and
        // releases them only once it is told that the input is over.
        if (inCount_ == 0 && !endOfInput_ && !Fill()) endOfInput_ = true;
        SRC_DATA d{};
        d.data_in = in_.data() + inPos_ * ch;
        d.input_frames = static_cast<long>(inCount_);
        d.data_out = out + produced * ch;
        d.output_frames = static_cast<long>(count - produced);
        d.end_of_input = endOfInput_ ? 1 : 0;
        d.src_ratio = ratio_;
        if (src_process(converter_, &d) != 0) {
            failed_ = true;
            break;
        }
        // The converter may use only part of the block. The rest stays in in_ for the next turn,
        // or for the next call when `out` is full.
        inPos_ += static_cast<size_t>(d.input_frames_used);
        inCount_ -= static_cast<size_t>(d.input_frames_used);
        produced += d.output_frames_gen;
        // Drained: no input left and the converter gave back what it held.
        if (endOfInput_ && inCount_ == 0 && d.output_frames_gen == 0) break;
    }
    return produced;
}

// Restarts the sound for another pass. The converter must be reset with the file, or the end of
// the last pass would run into the beginning of the next.
bool AudioDecoder::Rewind() {
    if (sf_seek(file_, 0, SEEK_SET) < 0) return false;
    if (converter_) src_reset(converter_);
    inPos_ = inCount_ = 0;
    endOfInput_ = false;
    return true;
}

Result<std::shared_ptr<AudioClipData>> AudioDecoder::DecodeAll(std::unique_ptr<AudioDecoder> decoder, double maxSeconds) {
    using R = Result<std::shared_ptr<AudioClipData>>;
    auto data = std::make_shared<AudioClipData>();
    const int ch = decoder->channels();
    data->sourceChannels = decoder->info().channels;
    data->sourceRate = decoder->info().rate;
    data->channels = ch;
    // The limit in output frames: 1800 seconds make 86400000.
    const int64_t limit = static_cast<int64_t>(maxSeconds * AudioClipData::kRate);
    constexpr int64_t kChunk = 4096;
    // One allocation in the common case: the length the header promises, unless that is more
    // than the encoded bytes could hold (16 frames per byte is far beyond any real encoding),
    // which only a lying header claims; such a sound grows by doubling as it decodes.
    int64_t promised = std::min({decoder->frames() + kConverterSlack, limit + 1, decoder->encodedBytes_ * 16});
    // The extra chunk is there because the loop always asks for a full one, even at the end. One
    // second of sound normally gets 48000 + 16 + 4096 = 52112 frames and never has to grow.
    data->pcm.resize(static_cast<size_t>((std::max<int64_t>(promised, 0) + kChunk) * ch));
    int64_t total = 0;
    for (;;) {
        size_t need = static_cast<size_t>((total + kChunk) * ch);
        if (data->pcm.size() < need) data->pcm.resize(std::max(need, 2 * data->pcm.size()));
        int64_t got = decoder->Read(data->pcm.data() + total * ch, kChunk);
        total += got;
        // Tested after each chunk, so a sound that runs on is stopped at most one chunk past the
        // limit.
        if (total > limit) return R::Fail("decodes to more than " + Duration(maxSeconds) + ", the limit of a clip");
        if (got < kChunk) break;
    }
    // A short read also follows a failure, so this test keeps a half-decoded sound from passing as
    // a complete one.
    if (decoder->failed())
        return R::Fail(std::string("cannot be decoded: ") + sf_strerror(decoder->file_));
    if (total == 0) return R::Fail("holds no sound frames");
    // The converter's last frames round either way; the clip is as long as its header says, so
    // that a stream of the same file (which knows only the header) plays exactly the same frames.
    // A file that ends well before its header's length keeps what it held.
    if (total > decoder->frames() || total >= decoder->frames() - kConverterSlack) total = decoder->frames();
    // If the header promises 48000 frames, 47990 decoded ones become 48000 with ten silent frames
    // at the end, while 30000 stay 30000.
    data->pcm.resize(static_cast<size_t>(total * ch), 0.f);
    // Shrinking may copy the whole sound, so it is done only when the spare room exceeds a quarter
    // of what is used.
    if (data->pcm.capacity() > data->pcm.size() + data->pcm.size() / 4) data->pcm.shrink_to_fit();
    data->frames = total;
    // Converted back to the stored rate, so 24000 frames from a 44100 Hz file count as 22050. The
    // minimum keeps rounding from exceeding the header's count.
    data->sourceFrames = data->sourceRate == AudioClipData::kRate
                             ? total
                             : std::min<int64_t>(decoder->info().frames,
                                                 std::llround(static_cast<double>(total) / decoder->ratio_));
    return R(std::move(data));
}

}  // namespace Engine
