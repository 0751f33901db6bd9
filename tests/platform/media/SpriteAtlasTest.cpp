/*
 * Round-trips a two-sprite atlas through ToJson and FromJson, then feeds FromJson six damaged
 * documents. A lookup callback supplies the page texture by name, so no picture file is read. The
 * good atlas is checked down to each field of one sprite, and each bad one by a piece of its error
 * text.
 */
#include "platform/media/SpriteAtlas.h"

#include <gtest/gtest.h>

using namespace Engine;

// What the content build writes reads back; a document that lies about its page is refused
// with the field named, so a damaged atlas never hands out sprites cut from outside its page.
TEST(SpriteAtlas, ReadsWhatTheBuildWritesAndRefusesBadDocuments) {
    auto page = Texture2D::Create(16, 8);
    auto find = [&](const std::string& name) { return name == "icons.png" ? page : nullptr; };
    // The gem leaves out pivot and pixels per unit. Its rect ends at 6 + 10 = 16 and 0 + 8 = 8,
    // exactly the page's edges, so touching the border must be accepted, while 12 + 5 = 17 below
    // is refused.
    std::vector<SpriteAtlas::Entry> entries{{"coin", Rect(0, 0, 4, 4), {0.5f, 0}, 50}, {"gem", Rect(6, 0, 10, 8)}};
    auto atlas = SpriteAtlas::FromJson(SpriteAtlas::ToJson("icons.png", entries), "icons.spriteatlas", find);
    ASSERT_TRUE(atlas.ok()) << atlas.error();
    auto coin = atlas.value()->GetSprite("coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->name(), "coin");
    EXPECT_EQ(coin->texture(), page);
    EXPECT_EQ(coin->rect(), Rect(0, 0, 4, 4));
    EXPECT_EQ(coin->normalizedPivot(), Vector2(0.5f, 0));
    EXPECT_EQ(coin->pixelsPerUnit(), 50);
    EXPECT_EQ(atlas.value()->GetSprites().size(), 2u);
    EXPECT_EQ(atlas.value()->GetSprites().front(), coin);
    // Sharing the page is not enough: a sprite cut from the same texture outside the atlas does
    // not bind.
    EXPECT_FALSE(atlas.value()->CanBindTo(Sprite::Create(page).get()));

    struct Case {
        const char* json;
        const char* fragment;
    } cases[] = {
        {R"({"format": 1, "texture": "other.png", "sprites": []})", "texture: names the page \"other.png\""},
        {R"({"format": 1, "texture": "icons.png", "sprites": [{"name": "a", "rect": [12, 0, 5, 4]}]})",
         "sprites[0].rect: lies outside the 16x8 page"},
        {R"({"format": 1, "texture": "icons.png", "sprites": [{"name": "a", "rect": [0, 0, 0, 4]}]})", "sprites[0].rect"},
        {R"({"format": 1, "texture": "icons.png", "sprites": [{"name": "a", "rect": [0, 0, 1, 1]}, {"name": "a", "rect": [1, 0, 1, 1]}]})",
         "sprites[1].name: \"a\" is given twice"},
        {R"({"format": 1, "texture": "icons.png", "sprites": [], "page": 2})", "page"},
        {R"({"format": 2, "texture": "icons.png", "sprites": []})", "format"},
    };
    for (const auto& c : cases) {
        auto r = SpriteAtlas::FromJson(c.json, "bad.spriteatlas", find);
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_NE(r.error().find(c.fragment), std::string::npos) << r.error();
        EXPECT_NE(r.error().find("bad.spriteatlas"), std::string::npos) << r.error();
    }
}
