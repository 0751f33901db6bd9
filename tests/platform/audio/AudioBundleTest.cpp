// Audio clips as bundle assets: decoded whole or kept for streaming as the index says, a
// damaged sound refused with one line naming the asset, and sources authored in a template.
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "support/EngineTestFixture.h"
#include "support/TestSounds.h"

namespace Engine {
namespace {

using Tovela::Test::Encode;
using Tovela::Test::Tone;

// Builds a small sound bundle in memory and loads clips and a template from it. Open writes and
// loads the bundle, the tests ask it for assets by short name, and music_ and log_ keep the
// encoded theme and the logged lines to compare against. The audio types are registered before a
// bundle is opened, since the template names its component type only as a string.
class AudioBundleTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterAudioTypes();
    }
    void TearDown() override {
        // The template test ends with a looping source still playing, so assets, engine objects
        // and mixer are all cleared here before the base fixture goes down.
        AssetBundle::UnloadAllAssetBundles(true);
        Runtime::Get().Reset();
        AudioMixer::Get().Shutdown();
        EngineTest::TearDown();
    }

    AssetBundle* Open() {
        BundleWriter w("sounds");
        // 0.05 s at 48000 Hz makes the 2400 frames the first test expects.
        w.AddAsset("assets/sounds/click.wav", AssetKind::AudioClip, Encode(Tone(2000, 0.05, 48000), 1, 48000));
        music_ = Encode(Tone(330, 1.0, 44100, 2), 2, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        // The theme goes in as a raw entry plus an index record pointing at it, because the
        // streaming flag is set on the record.
        w.AddEntry("assets/sounds/theme.ogg", music_);
        BundleAssetInfo theme;
        theme.name = theme.entry = "assets/sounds/theme.ogg";
        theme.kind = AssetKind::AudioClip;
        theme.streaming = true;
        w.AddAsset(theme);
        // Starts like a WAV file but has no data chunk, so the refusal comes from the decoder
        // itself.
        w.AddAsset("assets/sounds/broken.wav", AssetKind::AudioClip, {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E', 0});
        std::string_view jingle = R"({"format": 1,
            "root": {"name": "Jingle", "components": [{"type": "AudioSource",
                "fields": {"clip": {"asset": "click", "kind": "audio"}, "volume": 0.5, "loop": true}}]}})";
        w.AddAsset("assets/sounds/Jingle.prefab", AssetKind::GameObject, {jingle.begin(), jingle.end()});
        std::string why;
        auto bytes = w.WriteToMemory(&why);
        // EXPECT rather than ASSERT, which cannot be used in a function returning a value; a
        // failed write gives null and the callers' ASSERT stops the test.
        EXPECT_TRUE(bytes) << why;
        return bytes ? AssetBundle::LoadFromMemory(*bytes) : nullptr;
    }

    std::vector<uint8_t> music_;
    Log::Capture log_;
};

TEST_F(AudioBundleTest, ClipsLoadWholeOrStreamingAsTheIndexSays) {
    AssetBundle* bundle = Open();
    ASSERT_TRUE(bundle);
    auto* click = bundle->LoadAsset<AudioClip>("click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->name(), "click");
    EXPECT_EQ(click->loadType(), AudioClipLoadType::DecompressOnLoad);
    EXPECT_EQ(click->data()->frames, 2400);
    // With or without its extension the name leads to the same object, so the pointers are
    // compared.
    EXPECT_EQ(bundle->LoadAsset<AudioClip>("click.wav"), click) << "one object per asset";

    auto* theme = bundle->LoadAsset<AudioClip>("theme");
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->loadType(), AudioClipLoadType::Streaming);
    // A streaming clip holds the Ogg bytes just as they were put in the bundle.
    EXPECT_EQ(*theme->data()->encoded, music_);
    EXPECT_EQ(theme->frequency(), 44100);
    // Still silent although the bundle holds a broken sound: it is reported only when it is asked
    // for, below.
    EXPECT_TRUE(log_->Lines().empty());

    EXPECT_FALSE(bundle->LoadAsset<AudioClip>("broken"));
    ASSERT_EQ(log_->Lines().size(), 1u);
    EXPECT_EQ(log_->Lines()[0].text,
              "AssetBundle sounds: asset \"assets/sounds/broken.wav\" is not a sound the decoder accepts: "
              "Error in WAV file. No 'data' chunk marker.");

    // Unloading with the assets destroys the clips: handles read as null.
    Ref<AudioClip> held(click);
    bundle->Unload(true);
    EXPECT_FALSE(held);
}

TEST_F(AudioBundleTest, ASourceAuthoredInATemplatePlaysItsClipWhenInstantiated) {
    AssetBundle* bundle = Open();
    ASSERT_TRUE(bundle);
    auto* jingle = bundle->LoadAsset<GameObject>("Jingle");
    ASSERT_TRUE(jingle);
    GameObject* copy = Object::Instantiate(jingle);
    auto* source = copy->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    // The template's "click" resolves to the same clip object that a direct load returns.
    EXPECT_EQ(source->clip.get(), bundle->LoadAsset<AudioClip>("click"));
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_TRUE(source->loop);
    // Nothing called Play and no frame was stepped: instantiating the template is what started the
    // source.
    EXPECT_TRUE(source->isPlaying());
}

}  // namespace
}  // namespace Engine
