#include <gtest/gtest.h>

#include "platform/bundle/BundleIndex.h"

using Engine::AssetKind;
using Engine::BundleAssetInfo;
using Engine::BundleIndex;

namespace {

// The default size of 3 agrees with ThreeBytesEach; any other value would make Parse refuse the
// index.
BundleAssetInfo Asset(const std::string& name, AssetKind kind, uint64_t size = 3) {
    BundleAssetInfo a;
    a.name = name;
    a.kind = kind;
    a.entry = name;
    a.size = size;
    return a;
}

// Claims that every entry exists and has 3 bytes, so that only the names and kinds matter in the
// lookup test.
std::optional<uint64_t> ThreeBytesEach(std::string_view) { return 3; }

}  // namespace

// The index is written by the content build and read by the client, so lookups are checked on
// an index that went through JSON and back.
TEST(BundleIndex, FindTriesFullNameThenFileNameThenShortName) {
    BundleIndex built;
    built.SetBundleName("game_keno/ui");
    built.Add(Asset("assets/ui/Ball.prefab", AssetKind::GameObject));
    BundleAssetInfo sprite = Asset("assets/other/ball.png", AssetKind::Sprite);
    // Values differ from each other and 0.25 is exact in binary, so a swapped or rounded number
    // shows up after the trip through JSON.
    sprite.rect = Engine::Rect(1, 2, 3, 4);
    sprite.pivot = {0.25f, 1};
    built.Add(sprite);
    built.Add(Asset("assets/ui/ball.png", AssetKind::Texture2D));
    built.Add(Asset("assets/text/Ball.txt", AssetKind::TextAsset));

    std::string error;
    auto index = BundleIndex::Parse(built.ToJson(), ThreeBytesEach, &error);
    ASSERT_TRUE(index) << error;
    EXPECT_EQ(index->bundleName(), "game_keno/ui");
    // No folder is given, so this matches on the file name. The texture in assets/ui has the same
    // file name, but cannot serve as a sprite.
    const BundleAssetInfo* s = index->Find("ball.png", AssetKind::Sprite);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rect, Engine::Rect(1, 2, 3, 4));
    EXPECT_EQ(s->pivot, Engine::Vector2(0.25f, 1));

    // The kind takes part in every step. For "ball" as a GameObject neither a full name nor a file
    // name matches, four assets share the short name, and only the prefab has a fitting kind. A
    // sprite can stand in for a texture when its full name is asked for, but a partial path such
    // as "ui/ball.png" matches nothing.
    struct Case {
        const char* query;
        AssetKind kind;
        const char* expected;  // nullptr: no asset
    } cases[] = {
        {"ASSETS/UI/BALL.PREFAB", AssetKind::GameObject, "assets/ui/Ball.prefab"},
        {"Ball.prefab", AssetKind::GameObject, "assets/ui/Ball.prefab"},
        {"ball", AssetKind::GameObject, "assets/ui/Ball.prefab"},
        // The sprite comes first in the index, but the texture is of exactly the asked kind.
        {"ball.png", AssetKind::Texture2D, "assets/ui/ball.png"},
        {"ball.png", AssetKind::Sprite, "assets/other/ball.png"},
        {"assets/other/ball.png", AssetKind::Texture2D, "assets/other/ball.png"},
        {"Ball", AssetKind::TextAsset, "assets/text/Ball.txt"},
        {"Ball", AssetKind::AudioClip, nullptr},
        {"ui/ball.png", AssetKind::Texture2D, nullptr},
        {"", AssetKind::TextAsset, nullptr},
    };
    for (const auto& c : cases) {
        const BundleAssetInfo* found = index->Find(c.query, c.kind);
        // The null case is split off because the branch below reads found->name, which needs the
        // ASSERT before it.
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.query;
        } else {
            ASSERT_NE(found, nullptr) << c.query;
            EXPECT_EQ(found->name, c.expected) << c.query;
        }
    }
}

TEST(BundleIndex, ParseRefusesAnIndexThatLies) {
    // Plays an archive with a single entry, a.txt, of 3 bytes. Any other name is reported as not
    // held.
    auto entries = [](std::string_view entry) -> std::optional<uint64_t> {
        if (entry == "a.txt") return 3;
        return std::nullopt;
    };
    // Each text has one thing wrong, and the fragment makes sure it was refused for that reason.
    // The entry index.json is unknown to the function above as well, so the expected message shows
    // that the index's own name is tested before the archive is asked. "a" and "A" of one kind
    // collide because names are compared without regard to case.
    struct Case {
        const char* json;
        const char* fragment;
    } cases[] = {
        {"", "not JSON"},
        {"[1]", "not a JSON object"},
        {R"({"assets":[]})", "no format"},
        {R"({"format":2,"assets":[]})", "format 2"},
        {R"({"format":1})", "no asset list"},
        {R"({"format":1,"assets":[{"kind":"text","entry":"a.txt","size":3}]})", "has no name"},
        {R"({"format":1,"assets":[{"name":"a","kind":"movie","entry":"a.txt","size":3}]})", "no known kind"},
        {R"({"format":1,"assets":[{"name":"a","kind":"text","entry":"b.txt","size":3}]})", "does not hold"},
        {R"({"format":1,"assets":[{"name":"a","kind":"text","entry":"a.txt","size":9}]})", "claims 9 bytes"},
        {R"({"format":1,"assets":[{"name":"a","kind":"text","entry":"a.txt","size":-1}]})", "has no size"},
        {R"({"format":1,"assets":[{"name":"a","kind":"text","entry":"index.json","size":3}]})", "index itself"},
        {R"({"format":1,"assets":[{"name":"a","kind":"text","entry":"a.txt","size":3},
                                  {"name":"A","kind":"text","entry":"a.txt","size":3}]})", "listed twice"},
        {R"({"format":1,"assets":[{"name":"a","kind":"sprite","entry":"a.txt","size":3,"rect":[0,0,-1,1]}]})",
         "rect"},
        {R"({"format":1,"assets":[{"name":"a","kind":"sprite","entry":"a.txt","size":3,"pixelsPerUnit":0}]})",
         "pixelsPerUnit"},
        // Beyond float range it would become an infinity that cannot be written back.
        {R"({"format":1,"assets":[{"name":"a","kind":"sprite","entry":"a.txt","size":3,"pixelsPerUnit":1e300}]})",
         "pixelsPerUnit"},
        // So small that it is 0 as a float, which a sprite's native size divides by.
        {R"({"format":1,"assets":[{"name":"a","kind":"sprite","entry":"a.txt","size":3,"pixelsPerUnit":1e-300}]})",
         "pixelsPerUnit"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so a message left from the case before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(BundleIndex::Parse(c.json, entries, &error)) << c.json;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " gave: " << error;
    }
    // The same name may be a texture and a sprite at once.
    std::string error;
    // A listing is a duplicate only if both name and kind repeat. Both assets may also point at
    // the same entry.
    EXPECT_TRUE(BundleIndex::Parse(R"({"format":1,"assets":[{"name":"a","kind":"texture","entry":"a.txt","size":3},
                                      {"name":"a","kind":"sprite","entry":"a.txt","size":3}]})",
                                   entries, &error))
        << error;
}
