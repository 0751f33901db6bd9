// Audio clips decoded from WAV, FLAC and Ogg Vorbis (from bytes and from files, whole and
// streaming), and everything a clip refuses with one error line naming it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/engine/Log.h"
#include "support/EngineTestFixture.h"
#include "support/TestSounds.h"

namespace Engine {
namespace {

using Tovela::Test::Encode;
using Tovela::Test::Tone;

// Encodes tones in memory, loads them as clips from bytes or from files under root_, and compares
// the decoded samples and the logged lines with what went in. The length limit is static and so
// outlives a test; TearDown puts it back to 30 minutes, or later tests would inherit the 1 or 2
// seconds set by the limit test.
class AudioClipTest : public Tovela::Test::EngineTest {
protected:
    void TearDown() override {
        AudioClip::SetMaxLengthSeconds(30 * 60);
        EngineTest::TearDown();
    }
    std::string WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
        std::string path = (root_ / file).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The largest difference between the clip's frames and `expected` (both at 48 kHz), over
    // frames [from, to).
    static float MaxError(const AudioClip& clip, const std::vector<float>& expected, int64_t from, int64_t to) {
        float worst = 0;
        const auto& pcm = clip.data()->pcm;
        // Frames become indexes into interleaved samples: frames 0 to 12000 of a stereo clip
        // compare 24000 values. The channel count is that of the decoded data, so `expected` must
        // have the same layout.
        for (int64_t i = from * clip.data()->channels; i < to * clip.data()->channels; ++i)
            worst = std::max(worst, std::fabs(pcm[static_cast<size_t>(i)] - expected[static_cast<size_t>(i)]));
        return worst;
    }
    // Joins the captured lines into one text for failure messages, so a refused clip shows its
    // reason in the test output.
    std::string LogText() {
        std::string all;
        for (const auto& l : log_->Lines()) all += l.text + "\n";
        return all;
    }
    Log::Capture log_;
};

TEST_F(AudioClipTest, DecodesEachFormatWholeAndReportsWhatTheFileHolds) {
    struct Case {
        const char* name;
        int format;
        int rate;
        int channels;
        float tolerance;  // of the decoded samples against the tone (Vorbis is lossy)
    };
    // The tolerances leave room for the sample format: a 16-bit step is 1/32768, about 3e-5, which
    // fits under 1e-4. All the rates are 48000, so no rate conversion adds to the error.
    const Case cases[] = {
        {"wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 1e-4f},
        {"wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 1e-5f},
        {"wavfloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 1e-6f},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 1e-4f},
        {"vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 1, 0.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tone = Tone(440, 0.25, c.rate, c.channels);
        auto bytes = Encode(tone, c.channels, c.rate, c.format);
        ASSERT_FALSE(bytes.empty());
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "file" : "bytes");
            // Each file ends in .snd whatever it holds, so the format has to be found from the
            // content. The clip is named after the file without its extension, which is why both
            // ways of loading expect c.name.
            auto clip = fromFile ? AudioClip::LoadFromFile(WriteBytes(std::string(c.name) + ".snd", bytes))
                                 : AudioClip::LoadFromMemory(c.name, bytes);
            ASSERT_TRUE(clip) << LogText();
            EXPECT_EQ(clip->name(), c.name);
            EXPECT_EQ(clip->channels(), c.channels);
            EXPECT_EQ(clip->frequency(), c.rate);
            // 0.25 s at 48000 Hz is 12000 samples; with no conversion the decoded frames come to
            // the same number.
            EXPECT_EQ(clip->samples(), 12000);
            EXPECT_FLOAT_EQ(clip->length(), 0.25f);
            EXPECT_EQ(clip->loadType(), AudioClipLoadType::DecompressOnLoad);
            ASSERT_EQ(clip->data()->frames, 12000);
            EXPECT_LT(MaxError(*clip, tone, 0, 12000), c.tolerance);
        }
    }
    EXPECT_TRUE(log_->Lines().empty()) << LogText();
}

TEST_F(AudioClipTest, OtherRatesAreConvertedTo48kHzAndMoreChannelsFoldedToTwo) {
    // 44.1 kHz mono: the converted frames follow the same tone sampled at 48 kHz.
    auto clip = AudioClip::LoadFromMemory("tone", Encode(Tone(440, 0.5, 44100), 1, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frequency(), 44100);
    // samples() counts in the file's own rate, 0.5 * 44100 = 22050, while data()->frames counts
    // after conversion, 22050 * 48000 / 44100 = 24000.
    EXPECT_EQ(clip->samples(), 22050);
    EXPECT_EQ(clip->data()->frames, 24000);
    EXPECT_NEAR(clip->length(), 0.5f, 1e-6f);
    // Away from the edges, where the converter's filter sees silence beyond the clip.
    EXPECT_LT(MaxError(*clip, Tone(440, 0.5, 48000), 200, 23800), 2e-3f);

    // Four channels: 1 and 3 to the left, 2 and 4 to the right, averaged.
    std::vector<float> quad;
    // Left becomes (0.2 + 0.6) / 2 = 0.4 and right (0.4 - 0.4) / 2 = 0, so a wrong pairing of
    // channels would show in either value.
    for (int i = 0; i < 480; ++i) quad.insert(quad.end(), {0.2f, 0.4f, 0.6f, -0.4f});
    auto folded = AudioClip::LoadFromMemory("quad", Encode(quad, 4, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_TRUE(folded);
    // The clip reports the file's four channels; only its decoded data has two.
    EXPECT_EQ(folded->channels(), 4);
    EXPECT_EQ(folded->data()->channels, 2);
    EXPECT_NEAR(folded->data()->pcm[0], 0.4f, 1e-6f);
    EXPECT_NEAR(folded->data()->pcm[1], 0.0f, 1e-6f);
}

TEST_F(AudioClipTest, StreamingClipsKeepTheirSourceAndDecodeNothingAtLoad) {
    auto bytes = Encode(Tone(440, 2.0, 44100, 2), 2, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    auto fromBytes = AudioClip::LoadFromMemory("music", bytes, AudioClipLoadType::Streaming);
    auto fromFile = AudioClip::LoadFromFile(WriteBytes("music.ogg", bytes), AudioClipLoadType::Streaming);
    auto inMemory = AudioClip::LoadFromFile(WriteBytes("music2.ogg", bytes), AudioClipLoadType::CompressedInMemory);
    // CompressedInMemory counts as streaming too: none of the three has decoded samples, yet all
    // report their length.
    for (auto* clip : {fromBytes.get(), fromFile.get(), inMemory.get()}) {
        ASSERT_TRUE(clip) << LogText();
        EXPECT_TRUE(clip->data()->streaming);
        EXPECT_TRUE(clip->data()->pcm.empty());
        EXPECT_EQ(clip->frequency(), 44100);
        EXPECT_EQ(clip->channels(), 2);
        // Known without decoding and already in 48 kHz frames: 2 s is 88200 frames in the file and
        // 96000 after conversion.
        EXPECT_EQ(clip->data()->frames, 96000);
        EXPECT_NEAR(clip->length(), 2.0f, 1e-6f);
    }
    EXPECT_EQ(fromBytes->data()->encoded->size(), bytes.size());
    // Streaming from a file keeps just the path, while CompressedInMemory reads the file's encoded
    // bytes into memory.
    EXPECT_EQ(fromFile->data()->path, (root_ / "music.ogg").string());
    EXPECT_EQ(inMemory->data()->encoded->size(), bytes.size());
}

TEST_F(AudioClipTest, BadInputGivesNoClipAndOneErrorLineNamingTheAsset) {
    auto wav = Encode(Tone(440, 0.1, 48000), 1, 48000);
    // A PCM WAV header takes at least 44 bytes, so the first 40 end before any sample.
    std::vector<uint8_t> truncated(wav.begin(), wav.begin() + 40);
    std::vector<uint8_t> noSamples = Encode({}, 1, 48000);
    std::vector<float> nine(9 * 100, 0.1f);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // `why` is the text that must follow the clip's name in the log. The cases fail at different
    // stages: unknown leading bytes are refused as no known format, while "ogg garbage" begins
    // with the Ogg marker and gets as far as the decoder. ADPCM sits in a valid WAV container and
    // is refused for its encoding.
    const std::vector<Case> cases = {
        {"empty", {}, "holds no bytes"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "is not a WAV, Ogg Vorbis or FLAC sound"},
        {"mp3", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x00}, "is not a WAV, Ogg Vorbis or FLAC sound"},
        {"aiff", Encode(Tone(440, 0.1, 48000), 1, 48000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16), "is not a WAV, Ogg Vorbis or FLAC sound"},
        {"adpcm", Encode(Tone(440, 0.1, 48000), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM), "uses an encoding other than PCM"},
        {"truncated", truncated, "is not a sound the decoder accepts"},
        {"no samples", noSamples, "holds no sound frames"},
        {"nine channels", Encode(nine, 9, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT), "has 9 channels"},
        {"slow rate", Encode(Tone(10, 0.5, 500), 1, 500), "has a sample rate of 500 Hz"},
        {"ogg garbage", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}, "is not a sound the decoder accepts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count of one below belongs to this load alone.
        log_->Clear();
        // The names all end in .wav, even for the AIFF and Ogg bytes, so the extension has no say
        // in the verdict.
        EXPECT_FALSE(AudioClip::LoadFromMemory(std::string("assets/") + c.name + ".wav", c.bytes));
        ASSERT_EQ(log_->Lines().size(), 1u) << LogText();
        EXPECT_EQ(log_->Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log_->Lines()[0].text.find(std::string("AudioClip \"assets/") + c.name + ".wav\" " + c.why), std::string::npos)
            << log_->Lines()[0].text;
    }
    log_->Clear();
    EXPECT_FALSE(AudioClip::LoadFromFile((root_ / "missing.wav").string()));
    ASSERT_EQ(log_->Lines().size(), 1u);
    // Only the end of the path is matched, as root_ is a scratch location.
    EXPECT_NE(log_->Lines()[0].text.find("missing.wav\" cannot be opened"), std::string::npos);
}

TEST_F(AudioClipTest, TheLengthLimitRefusesLongClipsByHeaderAndByWhatTheyDecodeTo) {
    AudioClip::SetMaxLengthSeconds(1.0);
    auto two = Encode(Tone(440, 2.0, 48000), 1, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    // A streaming clip decodes nothing at load, so its refusal can rest only on the length the
    // header gives.
    for (auto type : {AudioClipLoadType::DecompressOnLoad, AudioClipLoadType::Streaming}) {
        log_->Clear();
        EXPECT_FALSE(AudioClip::LoadFromMemory("long", two, type));
        ASSERT_EQ(log_->Lines().size(), 1u);
        EXPECT_NE(log_->Lines()[0].text.find("is 2.0 seconds long; clips may be at most 1.0 seconds"), std::string::npos)
            << log_->Lines()[0].text;
    }
    // A decoder that goes on past what its header promised is stopped at the limit as well.
    auto decoder = AudioDecoder::Open(std::make_shared<const std::vector<uint8_t>>(two), 10.0);
    // Opened with a limit of 10 seconds so that the 2-second header passes; the limit of 1 second
    // given to DecodeAll is then what stops it.
    ASSERT_TRUE(decoder);
    auto all = AudioDecoder::DecodeAll(std::move(decoder).value(), 1.0);
    ASSERT_FALSE(all);
    EXPECT_EQ(all.error(), "decodes to more than 1.0 seconds, the limit of a clip");
    AudioClip::SetMaxLengthSeconds(2.0);
    // The limit is inclusive: a clip of exactly 2 seconds loads when the limit is 2.
    EXPECT_TRUE(AudioClip::LoadFromMemory("long", two));
}

TEST_F(AudioClipTest, ClipsMadeFromSamplesAndTheirDestruction) {
    auto clip = AudioClip::Create("made", Tone(1000, 0.1, 24000, 2), 2, 24000);
    ASSERT_TRUE(clip);
    // 0.1 s at 24000 Hz is 2400 samples per channel, which conversion to 48 kHz doubles to 4800
    // frames.
    EXPECT_EQ(clip->samples(), 2400);
    EXPECT_EQ(clip->data()->frames, 4800);
    EXPECT_FALSE(AudioClip::Create("none", {}, 1, 48000));
    // A rate of 10 Hz is refused for made clips as well, not only for decoded ones.
    EXPECT_FALSE(AudioClip::Create("rate", {0.f}, 1, 10));

    // A second owner of the decoded data, taken before the clip is destroyed.
    auto data = clip->data();
    Object::DestroyImmediate(clip.get());
    // The shared pointer keeps the C++ object alive after DestroyImmediate, so it can still be
    // asked: the data is gone, but the length remains.
    EXPECT_EQ(clip->data(), nullptr);
    EXPECT_EQ(data->frames, 4800) << "a voice holding the data keeps it";
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);
}

}  // namespace
}  // namespace Engine
