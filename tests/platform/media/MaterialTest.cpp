/*
 * Builds shaders and materials from JSON literals and checks both what they hold and how bad input
 * is reported. Most checks start from one sample shader, parsed anew on each call to Ripple(), so
 * no test sees another's changes. A material takes its defaults from that shader, and material
 * JSON then overrides them, reaching shaders and textures by name through lookup callbacks.
 * Parsing returns a result that is tested with ok() before its value or error is read.
 */
#include "platform/media/Material.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/media/Shader.h"

using namespace Engine;

namespace {

// Declares one property of each kind the tests read: float, color, vector, range and texture. The
// range lists minimum, maximum and default, so _Strength runs from 0 to 1 and starts at 0.7.
const char* kRippleShader = R"({"format": 1, "name": "Test/Ripple", "renderQueue": 3000,
  "properties": {"_SeaLevel": {"float": -1}, "_Reflection": {"color": [0.5, 0.5, 0.5]},
                 "_Params1": {"vector": [1, 1, 0.8, 0]}, "_Strength": {"range": [0, 1, 0.7]},
                 "_GradTex": {"texture": null}},
  "keywords": ["RIPPLE_REFLECT"]})";

std::shared_ptr<Shader> Ripple() {
    auto r = Shader::FromJson(kRippleShader, "ripple.shader.json");
    EXPECT_TRUE(r.ok()) << r.error();
    return r.value();
}

}  // namespace

TEST(Shader, ReadsDeclaredPropertiesAndRefusesBadFields) {
    auto shader = Ripple();
    EXPECT_EQ(shader->name(), "Test/Ripple");
    EXPECT_EQ(shader->renderQueue(), 3000);
    ASSERT_EQ(shader->GetPropertyCount(), 5);
    EXPECT_EQ(shader->FindProperty("_Strength")->type, ShaderPropertyType::Range);
    // The JSON gives three components, and the missing alpha is filled in as 1.
    EXPECT_EQ(shader->FindProperty("_Reflection")->colorValue, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(shader->DeclaresKeyword("RIPPLE_REFLECT"));

    // Each entry breaks a single rule. The expected text shows the shape of an error: the name
    // passed to FromJson, the path to the field, then the fault, as in properties._A.color[0] for
    // the first component of a color.
    const struct {
        const char* json;
        const char* error;
    } bad[] = {
        {R"({"name": "X"})", "s.json: format: is missing"},
        {R"({"format": 2, "name": "X"})", "s.json: format: is not 1"},
        {R"({"format": 1})", "s.json: name: is missing"},
        {R"({"format": 1, "name": "X", "colour": 1})", "s.json: colour: is not a field here"},
        {R"({"format": 1, "name": "X", "properties": {"_A": {"float": "1"}}})", "s.json: properties._A.float: is a string, not a number"},
        {R"({"format": 1, "name": "X", "properties": {"_A": {"float": 1, "color": [1, 1, 1]}}})", "s.json: properties._A: gives one of"},
        {R"({"format": 1, "name": "X", "properties": {"_A": {"range": [1, 0, 0.5]}}})", "properties._A.range: has its minimum above its maximum"},
        {R"({"format": 1, "name": "X", "properties": {"_A": {"color": [2, 0, 0]}}})", "properties._A.color[0]: is 2, outside 0 to 1"},
        {R"({"format": 1, "name": "X", "renderQueue": 1e9})", "renderQueue: is 1000000000, outside 0 to 5000"},
        {R"({"format": 1, "name": "X",)", "s.json: is not JSON"},
    };
    for (auto& c : bad) {
        auto r = Shader::FromJson(c.json, "s.json");
        ASSERT_FALSE(r.ok()) << c.json;
        // A substring is enough, so entries may leave out the file name or the end of a long
        // message.
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}

TEST(Material, StartsFromShaderDefaultsAndKeepsKeywordsAndIds) {
    auto m = Material::Create(Ripple());
    // DontSave is a combination of flags that includes DontUnloadUnusedAsset, which is what the
    // HasHideFlag check further down relies on.
    m->hideFlags = HideFlags::DontSave;
    EXPECT_FLOAT_EQ(m->GetFloat("_SeaLevel"), -1);
    EXPECT_FLOAT_EQ(m->GetFloat("_Strength"), 0.7f);
    EXPECT_EQ(m->GetVector("_Params1"), (Vector4{1, 1, 0.8f, 0}));
    // A declared texture counts as present even though its value is null, so HasProperty and
    // GetTexture answer different questions.
    EXPECT_TRUE(m->HasProperty("_GradTex"));
    EXPECT_EQ(m->GetTexture("_GradTex"), nullptr);
    EXPECT_FALSE(m->HasProperty("_Other"));
    EXPECT_EQ(m->renderQueue(), 3000);
    EXPECT_TRUE(HasHideFlag(m->hideFlags, HideFlags::DontUnloadUnusedAsset));

    // The same name must give the same id each time, or values stored by id could not be found by
    // name. The shader does not declare _Drop1, yet the material stores it and returns it.
    const int drop = Shader::PropertyToID("_Drop1");
    EXPECT_EQ(Shader::PropertyToID("_Drop1"), drop);
    m->SetVector(drop, {0.5f, 0.5f, 2, 0});
    EXPECT_EQ(m->GetVector("_Drop1"), (Vector4{0.5f, 0.5f, 2, 0}));

    m->EnableKeyword("RIPPLE_REFLECT");
    m->EnableKeyword("A_FIRST");
    // Keywords are listed in sorted order, not in the order they were enabled. A_FIRST is accepted
    // although the shader does not declare it.
    EXPECT_EQ(m->shaderKeywords(), (std::vector<std::string>{"A_FIRST", "RIPPLE_REFLECT"}));
    // The copy starts with the same keywords but owns its set, so disabling one there leaves the
    // original as it was.
    auto copy = Material::Create(*m);
    copy->DisableKeyword("A_FIRST");
    EXPECT_TRUE(m->IsKeywordEnabled("A_FIRST"));
    EXPECT_FALSE(copy->IsKeywordEnabled("A_FIRST"));
    EXPECT_TRUE(copy->IsKeywordEnabled("RIPPLE_REFLECT"));
}

TEST(Material, ReadsAssetsAgainstTheirShader) {
    auto shader = Ripple();
    auto waves = Texture2D::Create(4, 1);
    std::map<std::string, std::shared_ptr<Texture2D>> textures{{"waves", waves}};
    // Both callbacks capture by reference, so shader and textures must outlive lookup. They return
    // null for an unknown name, and count is asked first because operator[] would insert an empty
    // entry.
    Material::Lookup lookup{
        [&](const std::string& name) { return name == "Test/Ripple" ? shader : nullptr; },
        [&](const std::string& name) { return textures.count(name) ? textures[name] : nullptr; }};
    // Covers three sources of a value: _SeaLevel overrides the shader's -1, _Strength is left out
    // and keeps 0.7, and _Free is not declared by the shader but is kept all the same.
    auto r = Material::FromJson(R"({"format": 1, "shader": "Test/Ripple",
        "properties": {"_SeaLevel": {"float": 0.25}, "_GradTex": {"texture": "waves"}, "_Free": {"vector": [1, 2, 3, 4]}},
        "keywords": ["RIPPLE_REFLECT"]})", "m.mat.json", lookup);
    ASSERT_TRUE(r.ok()) << r.error();
    auto m = r.value();
    EXPECT_EQ(m->shader(), shader);
    EXPECT_FLOAT_EQ(m->GetFloat("_SeaLevel"), 0.25f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Strength"), 0.7f);
    EXPECT_EQ(m->GetTexture("_GradTex"), waves);
    EXPECT_EQ(m->GetVector("_Free"), (Vector4{1, 2, 3, 4}));
    EXPECT_TRUE(m->IsKeywordEnabled("RIPPLE_REFLECT"));

    const struct {
        const char* json;
        const char* error;
    } bad[] = {
        {R"({"format": 1, "shader": "Nope"})", "m.mat.json: shader: names shader \"Nope\", which no bundle holds"},
        {R"({"format": 1, "shader": "Test/Ripple", "properties": {"_SeaLevel": {"color": [1, 1, 1]}}})",
         "m.mat.json: properties._SeaLevel: does not fit: shader \"Test/Ripple\" declares a float"},
        {R"({"format": 1, "shader": "Test/Ripple", "properties": {"_Strength": {"float": 3}}})",
         "properties._Strength.float: is 3, outside 0 to 1"},
    };
    // A value must fit the declared kind, so a color is refused for the float _SeaLevel. The range
    // _Strength does take a plain float, but holds it to its bounds, so 3 is refused as outside 0
    // to 1.
    for (auto& c : bad) {
        auto b = Material::FromJson(c.json, "m.mat.json", lookup);
        ASSERT_FALSE(b.ok()) << c.json;
        EXPECT_NE(b.error().find(c.error), std::string::npos) << b.error();
    }
}
