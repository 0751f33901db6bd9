// The animation and material assets as a bundle holds them: each kind read on first load, the
// names inside resolved against the same bundle, shaders found by the name they declare.
#include <gtest/gtest.h>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/ParticleSystemSettings.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/anim/SkeletonData.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleFixtures.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/media/Material.h"
#include "platform/media/Shader.h"

using namespace Engine;
using Tovela::Test::Bytes;

namespace {

// Writes a bundle of linked assets to a scratch directory, loads it and follows the names from one
// asset to the next. TearDown unloads the bundles with their assets before `dir`, a member, is
// destroyed.
class AnimationAssetsTest : public ::testing::Test {
protected:
    void TearDown() override { AssetBundle::UnloadAllAssetBundles(true); }
    Tovela::Test::ScratchDir dir;
};

}  // namespace

TEST_F(AnimationAssetsTest, EachKindLoadsWithWhatItNamesFromTheBundle) {
    BundleWriter w("fx");
    w.AddAsset("assets/fx/spark.png", AssetKind::Sprite, Tovela::Test::MakePng(4, 4, 255, 0, 0));
    // Region "b" names a sprite that is left out of the bundle on purpose, and "a" gives no size.
    w.AddAsset("assets/fx/Hero.skeleton", AssetKind::SkeletonData, Bytes(R"({"format": 1, "bones": [{"name": "root"}],
        "slots": [{"name": "s", "bone": "root", "show": "a", "regions": {"a": {"sprite": "spark"}, "b": {"sprite": "gone"}}}]})"));
    // No length is given, so the clip takes the time of its last key, 0.5.
    w.AddAsset("assets/fx/Show.anim", AssetKind::AnimationClip, Bytes(R"({"format": 1,
        "curves": [{"type": "Transform", "property": "localScale.x", "keys": [[0, 0], [0.5, 1]]}]})"));
    w.AddAsset("assets/fx/Piece.controller", AssetKind::AnimatorController,
               Bytes(R"({"format": 1, "layers": [{"name": "Base", "states": [{"name": "show", "clip": "Show"}]}]})"));
    w.AddAsset("assets/fx/Sparkle.particles", AssetKind::ParticleSystem, Bytes(R"({"format": 1, "maxParticles": 50, "seed": 9})"));
    // The declared name, Bundle/Ripple, differs from the asset's path, so a lookup by file name
    // could not pass for one by declared name.
    w.AddAsset("assets/fx/shaders/Ripple.shader", AssetKind::Shader,
               Bytes(R"({"format": 1, "name": "Bundle/Ripple", "properties": {"_SeaLevel": {"float": -1}}})"));
    w.AddAsset("assets/fx/Water.mat", AssetKind::Material, Bytes(R"({"format": 1, "shader": "Bundle/Ripple",
        "properties": {"_MainTex": {"texture": "spark"}}, "keywords": ["WAVES"]})"));
    // A length that is a string makes this one clip unreadable; the bundle is still written and
    // opened with it inside.
    w.AddAsset("assets/fx/Broken.anim", AssetKind::AnimationClip, Bytes(R"({"format": 1, "length": "long"})"));
    std::string error;
    ASSERT_TRUE(w.WriteToFile(dir / "fx", &error)) << error;

    // Capturing starts before the bundle is opened, so lines from opening and from each first load
    // are both seen.
    Log::Capture capture;
    AssetBundle* b = AssetBundle::LoadFromFile(dir / "fx");
    ASSERT_NE(b, nullptr);
    // The load returns a base pointer; the kind passed with the name is what the static_cast
    // relies on.
    auto* skeleton = static_cast<SkeletonData*>(b->LoadAsset("Hero", AssetKind::SkeletonData));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->name(), "Hero");
    const auto& regions = skeleton->slots()[0].regions;
    ASSERT_EQ(regions.size(), 2u);
    ASSERT_NE(regions[0].sprite, nullptr);
    EXPECT_EQ(regions[0].size, Vector2(4, 4)) << "a region without a size takes its sprite's";
    // A missing sprite leaves a null in its region and one logged line, and the skeleton still
    // loads.
    EXPECT_EQ(regions[1].sprite, nullptr);
    EXPECT_TRUE(Tovela::Test::AnyLineHas(*capture, "asset \"assets/fx/Hero.skeleton\" names sprite \"gone\", which the bundle does not hold"));

    auto* controller = static_cast<RuntimeAnimatorController*>(b->LoadAsset("Piece", AssetKind::AnimatorController));
    ASSERT_NE(controller, nullptr);
    // Loading the controller brought its clip in, and asking for "Show" directly gives that same
    // object rather than a second copy.
    EXPECT_EQ(controller->layers[0].states[0].clip.get(), b->LoadAsset("Show", AssetKind::AnimationClip));
    EXPECT_FLOAT_EQ(controller->layers[0].states[0].clip->length(), 0.5f);

    auto* preset = static_cast<ParticleSystemPreset*>(b->LoadAsset("Sparkle", AssetKind::ParticleSystem));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->settings.maxParticles, 50);
    EXPECT_EQ(preset->settings.randomSeed, 9u);

    // The material finds its shader by the name the shader asset declares, through Shader::Find.
    auto* material = static_cast<Material*>(b->LoadAsset("Water", AssetKind::Material));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shader(), Shader::Find("Bundle/Ripple"));
    EXPECT_EQ(material->shader()->GetPropertyCount(), 1);
    // The material sets no _SeaLevel, so -1 is the default from the shader. The reverse holds for
    // _MainTex: the shader does not declare it, yet the material keeps its texture.
    EXPECT_FLOAT_EQ(material->GetFloat("_SeaLevel"), -1);
    EXPECT_NE(material->mainTexture(), nullptr);
    EXPECT_TRUE(material->IsKeywordEnabled("WAVES"));

    EXPECT_EQ(b->LoadAsset("Broken", AssetKind::AnimationClip), nullptr);
    // The line names the bundle, the asset and the field at fault, and the load gives null.
    EXPECT_TRUE(Tovela::Test::AnyLineHas(*capture, "fx:assets/fx/Broken.anim: length: is a string, not a number"));

    // Once the bundle is gone the name falls back to a bare shader that declares nothing.
    b->Unload(true);
    // Find still returns a shader that can be used, but with 0 properties instead of 1. The
    // pointers loaded above belong to destroyed assets by now, so only the name is looked up
    // again.
    EXPECT_EQ(Shader::Find("Bundle/Ripple")->GetPropertyCount(), 0);
}
