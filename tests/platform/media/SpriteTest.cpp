/*
 * Checks how a sprite's rect, pivot and native size follow from its texture and arguments, and
 * that a copied material shares its shader and textures but not later writes. Both tests work on
 * blank textures, since pixel contents play no part.
 */
#include "platform/media/Sprite.h"

#include <gtest/gtest.h>

#include "platform/media/Material.h"

using namespace Engine;

TEST(Sprite, RectIsClippedToTheTextureAndGivesTheNativeSize) {
    auto atlas = Texture2D::Create(256, 128);
    const struct {
        Rect asked;
        float ppu;
        Rect rect;
        Vector2 native;
    } cases[] = {
        {{16, 16, 64, 32}, 100, {16, 16, 64, 32}, {64, 32}},
        {{200, 100, 100, 100}, 100, {200, 100, 56, 28}, {56, 28}},
        {{-10, -10, 20, 20}, 100, {0, 0, 10, 10}, {10, 10}},
        {{0, 0, 64, 64}, 200, {0, 0, 64, 64}, {32, 32}},  // a high-resolution sprite shows at half size
    };
    // The second case asks for x 200 to 300 of 256 and y 100 to 200 of 128, leaving 56x28. Native
    // size is the clipped size times 100 / ppu, so 64 at 200 gives 32.
    for (auto& c : cases) {
        auto s = Sprite::Create(atlas, c.asked, {0.5f, 0.5f}, c.ppu);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->rect(), c.rect);
        EXPECT_EQ(s->NativeSize(), c.native);
        EXPECT_EQ(s->texture(), atlas);
    }
    // The pivot goes in as a fraction and comes out in pixels: 0.25 * 64 = 16 and 1 * 32 = 32.
    EXPECT_EQ(Sprite::Create(atlas, {0, 0, 64, 32}, {0.25f, 1})->pivot(), Vector2(16, 32));
    EXPECT_EQ(Sprite::Create(atlas)->rect(), Rect(0, 0, 256, 128));
    EXPECT_EQ(Sprite::Create(nullptr), nullptr);
}

TEST(Material, CopyTakesShaderAndPropertiesButStaysSeparate) {
    auto shader = Shader::Find("UI/Ripple");
    EXPECT_EQ(Shader::Find("UI/Ripple"), shader);
    auto grad = Texture2D::Create(2048, 1, TextureFormat::Alpha8, false);
    auto m = Material::Create(shader);
    m->SetTexture("_GradTex", grad);
    m->SetFloat("_Reflection", 0.2f);
    m->SetVector("_Drop1", {0.5f, 0.5f, 1, 0});
    auto copy = Material::Create(*m);
    // Written after the copy, so a store shared by the two would show 0.9 in the original.
    copy->SetFloat("_Reflection", 0.9f);
    EXPECT_EQ(copy->shader(), shader);
    EXPECT_EQ(copy->GetTexture("_GradTex"), grad);
    EXPECT_EQ(copy->GetVector("_Drop1"), (Vector4{0.5f, 0.5f, 1, 0}));
    EXPECT_FLOAT_EQ(m->GetFloat("_Reflection"), 0.2f);
    // Properties never set read as a shader without them would give them.
    EXPECT_FALSE(m->HasProperty("_Missing"));
    EXPECT_FLOAT_EQ(m->GetFloat("_Missing"), 0);
    EXPECT_EQ(m->GetTexture("_Missing"), nullptr);
}
