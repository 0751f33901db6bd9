// Animation and material assets through the content build: files recognised by their names,
// checked by the client's own readers against the bundle that holds them, and loadable from
// the bundles the build writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ContentSource.h"
#include "PackageBuilder.h"
#include "pack/PackFixture.h"
#include "platform/anim/ParticleSystemSettings.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/anim/SkeletonData.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/media/Material.h"

using namespace Tovela::Pack;
namespace fs = std::filesystem;

namespace {

// Adds a bundle "fx" to the sample tree, holding one file of each animation and material kind that
// refer to each other by name. One test loads the built bundle, the other replaces or adds single
// files and reads the messages.
class PackAnimationAssetsTest : public Tovela::Test::PackTest {
protected:
    // The tests keep raw pointers into loaded bundles and the unload call is static, so the
    // release happens here, where it also runs after an ASSERT has left the test body early.
    void TearDown() override { Engine::AssetBundle::UnloadAllAssetBundles(true); }

    // The names must agree across these files. The skeleton's slot and the material both name
    // "spark", the controller's "show" state names the clip "Show", and the material finds its
    // shader by the declared name "Demo/Ripple", not by the file name Ripple. The bad cases below
    // swap single files, so renaming anything here changes what they prove.
    void WriteEffects() {
        Write("bundles/fx/bundle.json", R"({"pictures": "sprite"})");
        WriteRaw("bundles/fx/spark.png", Tovela::Test::MakePng(4, 4, 255, 255, 0));
        Write("bundles/fx/Hero.skeleton.json", R"({"format": 1, "bones": [{"name": "root"}],
            "slots": [{"name": "glow", "bone": "root", "show": "on", "regions": {"on": {"sprite": "spark"}}}],
            "animations": [{"name": "win", "channels": [{"bone": "root", "property": "angle", "keys": [[0, 0], [1, 360]]}]}]})");
        Write("bundles/fx/Show.anim.json", R"({"format": 1, "curves": [{"type": "CanvasGroup", "property": "alpha", "keys": [[0, 0], [0.25, 1]]}],
            "events": [{"time": 0.25, "function": "Event", "string": "shown"}]})");
        Write("bundles/fx/Piece.controller.json", R"({"format": 1, "layers": [{"name": "Base",
            "states": [{"name": "idle"}, {"name": "show", "clip": "Show"}]}]})");
        Write("bundles/fx/Sparkle.particles.json", R"({"format": 1, "looping": false, "bursts": [{"time": 0, "count": 20}]})");
        Write("bundles/fx/Ripple.shader.json", R"({"format": 1, "name": "Demo/Ripple", "properties": {"_SeaLevel": {"float": -1}}})");
        // Sets the texture but leaves out _SeaLevel, so a value read from the loaded material has
        // to come from the shader's declaration.
        Write("bundles/fx/Water.mat.json", R"({"format": 1, "shader": "Demo/Ripple", "properties": {"_MainTex": {"texture": "spark"}}})");
    }
    std::string Errors(const Diagnostics& d) {
        std::string s;
        for (auto& e : d.errors) s += e + "\n";
        return s;
    }
};

}  // namespace

TEST_F(PackAnimationAssetsTest, AssetsAreRecognisedCheckedAndLoadable) {
    WriteSampleTree();
    WriteEffects();
    Diagnostics d;
    auto plan = ContentSource::Scan(Src().string(), {}, d);
    ASSERT_TRUE(plan) << Errors(d);
    // Ripple.shader.json declares the material's shader, so the warning about an undeclared
    // shader, provoked at the end of the next test, has no place here.
    EXPECT_TRUE(d.warnings.empty() || d.warnings.front().find("Water") == std::string::npos);
    ASSERT_TRUE(PackageBuilder::Build(*plan, Out().string(), {}, d)) << Errors(d);

    // The bundle's file is named after its folder below bundles/, here "fx".
    Engine::AssetBundle* fx = Engine::AssetBundle::LoadFromFile((Out() / "fx").string());
    ASSERT_NE(fx, nullptr);
    auto* skeleton = fx->LoadAsset<Engine::SkeletonData>("Hero");
    ASSERT_NE(skeleton, nullptr);
    // The source holds just the name "spark", so a pointer here shows that the reference was
    // resolved on loading.
    EXPECT_NE(skeleton->slots()[0].regions[0].sprite, nullptr);
    auto* controller = fx->LoadAsset<Engine::RuntimeAnimatorController>("Piece");
    ASSERT_NE(controller, nullptr);
    // Index 1 is "show", the state that has a clip; "idle" at index 0 has none. ASSERT guards the
    // next line, which reads through the pointer.
    ASSERT_NE(controller->layers[0].states[1].clip, nullptr);
    EXPECT_EQ(controller->layers[0].states[1].clip->events()[0].stringParameter, "shown");
    EXPECT_NE(fx->LoadAsset<Engine::ParticleSystemPreset>("Sparkle"), nullptr);
    auto* water = fx->LoadAsset<Engine::Material>("Water");
    ASSERT_NE(water, nullptr);
    // The -1 is the shader's own default, reached through the material.
    EXPECT_FLOAT_EQ(water->GetFloat("_SeaLevel"), -1);
}

// Scanning alone must refuse these trees, so no package is built. The messages give the path to
// the field, such as slots[0].regions.r.sprite, with indexes counted from 0.
TEST_F(PackAnimationAssetsTest, BadFieldsStopTheBuildNamingFileAndField) {
    const struct {
        const char* file;
        const char* json;
        // Looked for anywhere in the joined errors, so it may be part of a line. The last case
        // uses this: two files declare the same shader, and the fragment fits whichever of them is
        // blamed.
        const char* fragment;
    } cases[] = {
        {"bundles/fx/Hero.skeleton.json",
         R"({"format": 1, "bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "regions": {"r": {"sprite": "sparkle"}}}]})",
         "bundles/fx/Hero.skeleton.json: slots[0].regions.r.sprite: names sprite \"sparkle\", which bundle \"fx\" does not hold"},
        {"bundles/fx/Hero.skeleton.json", R"({"format": 1, "bones": [{"name": "root", "parent": "root"}]})",
         "bundles/fx/Hero.skeleton.json: bones[0].parent: names \"root\", which is not an earlier bone"},
        {"bundles/fx/Piece.controller.json", R"({"format": 1, "layers": [{"name": "B", "states": [{"name": "a", "clip": "Hide"}]}]})",
         "bundles/fx/Piece.controller.json: layers[0].states[0].clip: names clip \"Hide\", which bundle \"fx\" does not hold"},
        {"bundles/fx/Show.anim.json", R"({"format": 1, "curves": [{"type": "CanvasGroup", "property": "alfa", "keys": [[0, 1]]}]})",
         "bundles/fx/Show.anim.json: curves[0].property: CanvasGroup has no field \"alfa\""},
        {"bundles/fx/Sparkle.particles.json", R"({"format": 1, "startSize": [1, 0]})",
         "bundles/fx/Sparkle.particles.json: startSize: has its minimum above its maximum"},
        {"bundles/fx/Water.mat.json", R"({"format": 1, "shader": "Demo/Ripple", "properties": {"_SeaLevel": {"vector": [1, 2, 3, 4]}}})",
         "bundles/fx/Water.mat.json: properties._SeaLevel: does not fit: shader \"Demo/Ripple\" declares a float"},
        {"bundles/fx/Water.mat.json", R"({"format": 1, "shader": "Demo/Ripple", "properties": {"_MainTex": {"texture": "foam"}}})",
         "bundles/fx/Water.mat.json: properties._MainTex.texture: names texture \"foam\", which bundle \"fx\" does not hold"},
        {"bundles/fx/Other.shader.json", R"({"format": 1, "name": "Demo/Ripple"})",
         "shader.json: declares shader \"Demo/Ripple\", which bundles/fx/"},
    };
    for (auto& c : cases) {
        // A fresh tree for each case keeps one fault from showing up in the next.
        fs::remove_all(Src());
        WriteSampleTree();
        WriteEffects();
        // Comes after WriteEffects because it mostly replaces a file written there; the other way
        // round the good version would win.
        Write(c.file, c.json);
        Diagnostics d;
        EXPECT_FALSE(ContentSource::Scan(Src().string(), {}, d)) << c.file;
        EXPECT_NE(Errors(d).find(c.fragment), std::string::npos) << c.file << " gave:\n" << Errors(d);
    }

    // A shader no asset declares only warns: the client falls back to a bare shader by that name.
    fs::remove_all(Src());
    WriteSampleTree();
    WriteEffects();
    Write("bundles/fx/Water.mat.json", R"({"format": 1, "shader": "Builtin/Sprite"})");
    Diagnostics d;
    EXPECT_TRUE(ContentSource::Scan(Src().string(), {}, d)) << Errors(d);
    bool warned = false;
    // Position 0 ties the message to the start of a warning, with the file first; other warnings
    // may stand beside it.
    for (auto& w : d.warnings) warned = warned || w.find("bundles/fx/Water.mat.json: names shader \"Builtin/Sprite\"") == 0;
    EXPECT_TRUE(warned);
}
