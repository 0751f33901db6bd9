// Sources played through the mixer on the stepped clock, and what the mixer renders: the
// samples of known tones, the frame a clip ends on (on the main thread and in the sound),
// loops, pauses, pitch, streaming, volumes and the listener, one-shots, and the WAV output.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavFileOutput.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "support/EngineTestFixture.h"
#include "support/TestSounds.h"

namespace Engine {
namespace {

using Tovela::Test::Encode;
using Tovela::Test::Tone;

constexpr int64_t kFrame = 800;  // samples per frame of the stepped clock (1/60 s at 48 kHz)

// Keeps what the mixer renders; read it after AudioMixer::Flush.
class CaptureOutput : public AudioOutput {
public:
    void Write(const float* s, size_t frames) override { samples.insert(samples.end(), s, s + 2 * frames); }
    std::string Describe() const override { return "a capture"; }
    int64_t frames() const { return static_cast<int64_t>(samples.size() / 2); }
    float L(int64_t i) const { return samples[static_cast<size_t>(2 * i)]; }
    float R(int64_t i) const { return samples[static_cast<size_t>(2 * i + 1)]; }
    std::vector<float> samples;
};

class AudioMixerTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        capture_ = std::make_shared<CaptureOutput>();
        AudioMixer::Get().SetOutput(capture_);
    }
    void TearDown() override {
        Runtime::Get().Reset();
        AudioMixer::Get().Shutdown();
        AudioListener::SetVolume(1);
        AudioListener::SetPause(false);
        EngineTest::TearDown();
    }

    AudioSource* Source(std::shared_ptr<AudioClip> clip, const std::string& name = "Source") {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
    static std::shared_ptr<AudioClip> Constant(float value, int64_t frames, int rate = 48000) {
        return AudioClip::Create("constant", std::vector<float>(static_cast<size_t>(frames), value), 1, rate);
    }
    // Frame i of a 1000-frame ramp: (i % 1000) / 1000.
    static std::shared_ptr<AudioClip> Ramp() {
        std::vector<float> r(1000);
        for (int i = 0; i < 1000; ++i) r[i] = i / 1000.f;
        return AudioClip::Create("ramp", r, 1, 48000);
    }
    // The captured sound so far; index 0 is the sample at which the test began.
    const CaptureOutput& Sound() {
        AudioMixer::Get().Flush();
        return *capture_;
    }
    // The first captured frame from `from` on whose left sample is (not) zero.
    int64_t FirstSilentFrom(int64_t from) {
        const auto& s = Sound();
        for (int64_t i = from; i < s.frames(); ++i)
            if (s.L(i) == 0) return i;
        return s.frames();
    }

    std::shared_ptr<CaptureOutput> capture_;
};

TEST_F(AudioMixerTest, TwoKnownTonesRenderIntoTheWavFileAsTheirSumWithinRounding) {
    auto wav = WavFileOutput::Create((root_ / "two.wav").string());
    ASSERT_TRUE(wav) << wav.error();
    AudioMixer::Get().SetOutput(wav.value());

    // A: mono 440 Hz at half volume from the first sample; B: stereo 1000 Hz, the right
    // channel inverted, at full volume from frame 10.
    auto a = AudioClip::Create("a", Tone(440, 0.5, 48000, 1, 0.5f), 1, 48000);
    auto toneB = Tone(1000, 0.3, 48000, 2, 0.4f);
    for (size_t i = 1; i < toneB.size(); i += 2) toneB[i] = -toneB[i];
    auto b = AudioClip::Create("b", toneB, 2, 48000);
    auto* sa = Source(a, "A");
    sa->volume = 0.5f;
    sa->Play();
    Frames(10);
    Source(b, "B")->Play();
    Frames(50);
    AudioMixer::Get().Shutdown();

    auto read = Tovela::Test::ReadWav((root_ / "two.wav").string());
    ASSERT_EQ(read.rate, 48000);
    ASSERT_EQ(read.channels, 2);
    ASSERT_EQ(read.frames(), 60 * kFrame);
    // 16-bit samples are full scale 32768 (libsndfile's scale), so each is within one step of
    // the exact sum.
    double worst = 0;
    for (int64_t i = 0; i < read.frames(); ++i) {
        double l = 0, r = 0;
        if (i < 24000) l = r = 0.5 * 0.5 * std::sin(2 * M_PI * 440 * i / 48000.0);
        int64_t j = i - 10 * kFrame;
        if (j >= 0 && j < 14400) {
            double s = 0.4 * std::sin(2 * M_PI * 1000 * j / 48000.0);
            l += s;
            r -= s;
        }
        worst = std::max({worst, std::fabs(read.samples[2 * i] - l * 32768), std::fabs(read.samples[2 * i + 1] - r * 32768)});
    }
    EXPECT_LE(worst, 1.0);
}

TEST_F(AudioMixerTest, ANonLoopingSourceEndsOnTheFrameItsClipEndsInStateAndInSound) {
    struct Case {
        double seconds;
        int rate;
        float pitch;
        int frames;  // frames after Play on which isPlaying is still true, plus one
    };
    const Case cases[] = {
        {0.5, 48000, 1, 30},     // exactly 30 frames
        {0.51, 48000, 1, 31},    // ends inside frame 31
        {0.5, 48000, 2, 15},     // twice as fast
        {0.5, 48000, 0.5f, 60},  // half as fast
        {0.2, 44100, 1, 12},     // converted: 0.2 s is 9600 frames at 48 kHz
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s at pitch " + std::to_string(c.pitch));
        auto clip = Constant(0.25f, std::llround(c.seconds * c.rate), c.rate);
        auto* s = Source(clip);
        s->pitch = c.pitch;
        int64_t start = Sound().frames();
        s->Play();
        int playing = 0;
        for (int f = 0; f < 100 && s->isPlaying(); ++f) {
            Frames(1);
            ++playing;
        }
        EXPECT_EQ(playing, c.frames);
        // The sound holds the clip's frames from the frame it started, and nothing after.
        int64_t expected = std::llround(std::ceil(std::llround(c.seconds * 48000) / static_cast<double>(c.pitch)));
        if (c.rate == 48000) {
            EXPECT_EQ(FirstSilentFrom(start), start + expected);
        }
        EXPECT_EQ(AudioMixer::Get().mixingVoices(), 0);
        Object::DestroyImmediate(s->gameObject());
    }
}

TEST_F(AudioMixerTest, LoopsWrapAndPauseHoldsThePositionInStateAndInSound) {
    auto* s = Source(Ramp());
    s->loop = true;
    s->Play();
    Frames(3);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), (2400 % 1000) / 48000.f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Frames(2);
    EXPECT_FLOAT_EQ(s->time(), 400 / 48000.f);
    s->UnPause();
    Frames(2);
    const auto& sound = Sound();
    ASSERT_EQ(sound.frames(), 7 * kFrame);
    int bad = 0;
    for (int64_t i = 0; i < 7 * kFrame; ++i) {
        float expected = i < 3 * kFrame ? (i % 1000) / 1000.f
                         : i < 5 * kFrame ? 0.f
                                          : ((i - 2 * kFrame) % 1000) / 1000.f;
        if (sound.L(i) != expected || sound.R(i) != expected) ++bad;
    }
    EXPECT_EQ(bad, 0);
}

TEST_F(AudioMixerTest, StreamingClipsPlayTheSameFramesAsDecompressedOnesAcrossTheLoopSeam) {
    auto flac = Encode(Tone(523.25, 0.3, 44100, 2), 2, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    std::string path = (root_ / "tone.flac").string();
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(flac.data()), static_cast<std::streamsize>(flac.size()));
    }
    std::vector<std::shared_ptr<AudioClip>> clips = {
        AudioClip::LoadFromMemory("whole", flac, AudioClipLoadType::DecompressOnLoad),
        AudioClip::LoadFromMemory("bytes", flac, AudioClipLoadType::Streaming),
        AudioClip::LoadFromFile(path, AudioClipLoadType::Streaming),
    };
    std::vector<std::vector<float>> rendered;
    for (const auto& clip : clips) {
        ASSERT_TRUE(clip);
        int64_t start = Sound().frames();
        auto* s = Source(clip);
        s->loop = true;
        s->Play();
        Frames(40);  // 0.66 s: twice round the 0.3 s loop
        s->Stop();
        const auto& sound = Sound();
        rendered.emplace_back(sound.samples.begin() + 2 * start, sound.samples.begin() + 2 * (start + 40 * kFrame));
    }
    EXPECT_EQ(rendered[0], rendered[1]);
    EXPECT_EQ(rendered[0], rendered[2]);
    // The seam: frame 14400 is frame 0 again.
    EXPECT_EQ(rendered[0][2 * 14400 + 10], rendered[0][10]);
    EXPECT_NE(rendered[0][10], 0.f);
}

TEST_F(AudioMixerTest, VolumeMuteAndTheListenerScaleOrHoldEverySource) {
    auto* s = Source(Constant(0.5f, 48000));
    s->Play();
    Frames(1);
    s->volume = 0.5f;
    Frames(1);
    s->mute = true;
    Frames(1);
    EXPECT_TRUE(s->isPlaying()) << "a muted source plays on, silently";
    s->mute = false;
    AudioListener::SetVolume(0.5f);
    Frames(1);
    AudioListener::SetPause(true);
    Frames(2);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 4 * kFrame / 48000.f) << "the listener's pause holds the position";
    AudioListener::SetPause(false);
    Frames(1);
    const auto& sound = Sound();
    const float expected[] = {0.5f, 0.25f, 0.f, 0.125f, 0.f, 0.f, 0.125f};
    for (int f = 0; f < 7; ++f) {
        EXPECT_FLOAT_EQ(sound.L(f * kFrame + 400), expected[f]) << "frame " << f;
        EXPECT_FLOAT_EQ(sound.R(f * kFrame + 400), expected[f]) << "frame " << f;
    }
}

TEST_F(AudioMixerTest, OneShotsPlayOnTopUntilStoppedAndDestroyedClipsStopTheirSource) {
    auto* s = Source(Constant(0.25f, 48000));
    s->Play();
    s->PlayOneShot(Constant(0.5f, 2 * kFrame), 0.5f);
    Frames(3);
    EXPECT_TRUE(s->isPlaying());
    const auto& sound = Sound();
    EXPECT_FLOAT_EQ(sound.L(100), 0.5f);               // 0.25 + 0.5 * 0.5
    EXPECT_FLOAT_EQ(sound.L(2 * kFrame + 100), 0.25f);  // the one-shot is over
    s->PlayOneShot(Constant(0.5f, 48000));
    s->Stop();
    EXPECT_FALSE(s->isPlaying());

    // A one-shot alone keeps the source playing; its clip destroyed ends it at the frame's end.
    auto shot = Constant(0.5f, 48000);
    s->PlayOneShot(shot);
    EXPECT_TRUE(s->isPlaying());
    s->Play();
    Object::DestroyImmediate(s->clip.get());
    Object::DestroyImmediate(shot.get());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    AudioMixer::Get().Flush();
    EXPECT_EQ(AudioMixer::Get().mixingVoices(), 0);
}

TEST_F(AudioMixerTest, AuthoredSourcesPlayOnAwakeAndStopWithTheirObject) {
    auto clip = Constant(0.25f, 48000);
    auto tpl = GameObject::CreateTemplate("Music");
    auto* authored = tpl->AddComponent<AudioSource>();
    authored->clip = clip;
    authored->loop = true;
    EXPECT_FALSE(authored->isPlaying()) << "a template plays nothing";

    GameObject* copy = Object::Instantiate(tpl.get());
    auto* s = copy->GetComponent<AudioSource>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->loop);
    copy->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_FALSE(s->isPlaying()) << "an inactive source cannot play";
    copy->SetActive(true);
    EXPECT_TRUE(s->isPlaying()) << "play on awake plays again when enabled";
    EXPECT_FLOAT_EQ(s->time(), 0.f);

    // Time set while stopped is where Play starts; set while playing it seeks.
    s->Stop();
    s->SetTime(0.5f);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    Frames(1);
    s->SetTime(0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(s->time(), 0.25f + kFrame / 48000.f);
    EXPECT_EQ(s->timeSamples(), 12000 + kFrame);
}

TEST_F(AudioMixerTest, OnTheRealClockAClipEndsOnceItsLengthOfEngineTimeHasPassed) {
    Runtime::Get().UseRealClock();
    auto* s = Source(Constant(0.25f, 2400));  // 50 ms
    Frames(1);
    s->Play();
    double started = Time::realtimeSinceStartupAsDouble();
    for (int i = 0; i < 5000 && s->isPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Frames(1);
    }
    EXPECT_FALSE(s->isPlaying());
    EXPECT_GE(Time::realtimeSinceStartupAsDouble() - started, 0.05 - 1e-9);
    Runtime::Get().UseSteppedClock(1.0 / 60.0);
}

TEST_F(AudioMixerTest, AnEngineResetStopsEverySourceAndTheClockGoesOnFromWhereItWas) {
    auto* s = Source(Constant(0.25f, 48000));
    s->loop = true;
    s->Play();
    Frames(5);
    int64_t before = AudioMixer::Get().clockFrames();
    Runtime::Get().Reset();
    Runtime::Get().UseSteppedClock(1.0 / 60.0);
    Frames(2);
    EXPECT_EQ(AudioMixer::Get().clockFrames(), before + 2 * kFrame);
    const auto& sound = Sound();
    EXPECT_EQ(sound.frames(), 7 * kFrame);
    EXPECT_FLOAT_EQ(sound.L(5 * kFrame - 1), 0.25f);
    EXPECT_FLOAT_EQ(sound.L(5 * kFrame), 0.f);
    EXPECT_EQ(AudioMixer::Get().mixingVoices(), 0);
}

}  // namespace
}  // namespace Engine
