/*
 * Checks loading by path from the Resources folder: which file a path without extension picks,
 * that repeated loads give the same object, which paths are refused, and when loaded assets are
 * let go. The fixture writes a small folder tree with real files for each test. Loads return plain
 * pointers owned by the cache, so a test that wants an asset to outlive an unload has to take a
 * share of it.
 */
#include "platform/bundle/Resources.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/bundle/BundleFixtures.h"
#include "platform/engine/TypeRegistry.h"
#include "support/EngineTestFixture.h"

using namespace Engine;
using Tovela::Test::Bytes;
using Tovela::Test::MakePng;
using Tovela::Test::Spinner;
using Tovela::Test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// The tree is laid out for clashes: coin exists as picture and as text, a .meta file stands
// without its picture, and secret.txt lies just outside the folder. The prefab's script value
// gives no kind and must still resolve to the table.
class ResourcesTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        res_ = root_ / "package" / "Resources";
        WriteBytes(res_ / "ui/coin.png", MakePng(4, 2, 255, 0, 0));
        WriteBytes(res_ / "ui/coin.txt", Bytes("a coin"));
        WriteBytes(res_ / "ui/frame.jpg.meta", Bytes("editor leftovers"));
        WriteBytes(res_ / "data/table.json", Bytes("{\"rows\": 8}"));
        WriteBytes(res_ / "Ball.prefab.json", Bytes(R"({"format": 1, "root": {"name": "Ball", "components": [
            {"type": "Spinner", "fields": {"icon": {"asset": "ui/coin", "kind": "sprite"}, "script": {"asset": "data/table"}}}]}})"));
        WriteBytes(root_ / "package" / "secret.txt", Bytes("not a resource"));
        TypeRegistry::Register<Spinner>();
    }
    // The Resources folder itself, built from the root that the base fixture sets up; it is
    // therefore set only after the base SetUp.
    fs::path res_;
};

}  // namespace

TEST_F(ResourcesTest, PathsWithoutExtensionFindTheirKindAndTheSameObjectComesBack) {
    auto* texture = Resources::Load<Texture2D>("ui/coin");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->name(), "coin");
    // coin.png comes before coin.txt, so the picture is the answer when no kind is asked for.
    EXPECT_EQ(Resources::Load("ui/coin"), texture);  // any kind: the first file by name
    EXPECT_EQ(Resources::Load<Texture2D>("ui/coin.png"), texture);
    EXPECT_EQ(Resources::Load<TextAsset>("ui/coin")->text(), "a coin");  // the asked kind wins

    auto* sprite = Resources::Load<Sprite>("ui/coin");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture().get(), texture);  // the picture is read once
    // A plain picture has no stored rect, so the sprite covers all 4 by 2 pixels.
    EXPECT_EQ(sprite->rect(), Rect(0, 0, 4, 2));
    EXPECT_EQ(Resources::Load<Sprite>("ui/coin"), sprite);

    // A template's asset values name other resources.
    auto* ball = Resources::Load<GameObject>("Ball");
    ASSERT_NE(ball, nullptr);
    GameObject* copy = Object::Instantiate(ball);
    EXPECT_EQ(copy->GetComponent<Spinner>()->icon.get(), sprite);
    EXPECT_EQ(copy->GetComponent<Spinner>()->script->text(), "{\"rows\": 8}");
    // A template also answers to its file name and to the name bundles give it.
    for (const char* name : {"Ball.prefab", "Ball.prefab.json"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Resources::Load<GameObject>(name), ball);
        EXPECT_EQ(Resources::Load(name), ball);
    }
    // Only whole extensions may be left off; a piece of one does not match.
    EXPECT_EQ(Resources::Load("Ball.pref"), nullptr);

    EXPECT_EQ(Resources::Load("ui/frame"), nullptr);  // .meta files are not resources
    EXPECT_EQ(Resources::Load("ui/none"), nullptr);
    EXPECT_EQ(Resources::Load<AudioClip>("ui/coin"), nullptr);

    std::vector<std::string> names;
    // The picture appears once, although both a texture and a sprite of it have been loaded by
    // now.
    for (Object* o : Resources::LoadAll("ui")) names.push_back(o->name() + ":" + (dynamic_cast<TextAsset*>(o) ? "text" : "picture"));
    EXPECT_EQ(names, (std::vector<std::string>{"coin:picture", "coin:text"}));
    // An empty folder name means the whole tree. coin.png is its only picture, and the sprite
    // returned is the cached one.
    EXPECT_EQ(Resources::LoadAll("", AssetKind::Sprite), std::vector<Object*>{sprite});
}

TEST_F(ResourcesTest, PathsNeverLeaveTheResourcesFolder) {
    // Two links inside the folder lead out of it, one to the file and one to the parent folder.
    // Checking the path's text alone would let both through.
    fs::create_symlink(root_ / "package" / "secret.txt", res_ / "ui/escape.txt");
    fs::create_symlink(root_ / "package", res_ / "up");
    // "ui/../ui/coin" and "./ui/coin" would end at a real resource and are still refused: a path
    // has to be written plainly, without dot parts, doubled slashes or backslashes.
    for (const char* path : {"../secret", "../secret.txt", "/etc/hostname", "ui/../../secret", "ui/../ui/coin", "./ui/coin",
                             "ui//coin", "ui\\coin", "ui/escape", "up/secret", "", "ui/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Resources::Load(path), nullptr);
        EXPECT_EQ(Resources::Load(path, AssetKind::TextAsset), nullptr);
    }
    EXPECT_TRUE(Resources::LoadAll("..").empty());
    // Walking the tree through the link "up" would bring in an asset named secret.
    for (Object* o : Resources::LoadAll("")) EXPECT_NE(o->name(), "secret");
}

TEST_F(ResourcesTest, UnloadingLetsGoOfWhatNothingElseHolds) {
    // Sharing ownership is what marks the sprite as used; the plain pointer from Load does not
    // count.
    std::shared_ptr<Sprite> held =
        std::static_pointer_cast<Sprite>(Resources::Load<Sprite>("ui/coin")->shared_from_this());
    Resources::Load<TextAsset>("data/table");
    // The three are the sprite, the texture it was made from, and the table.
    EXPECT_EQ(Resources::loadedCount(), 3u);
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::loadedCount(), 2u);  // the held sprite and its picture
    EXPECT_EQ(Resources::Load<Sprite>("ui/coin"), held.get());
    held.reset();
    // The texture is held only by the sprite, so a single call has to release the sprite first and
    // then notice that the texture is free as well.
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::loadedCount(), 0u);

    auto* text = Resources::Load<TextAsset>("data/table");
    // Drops this one asset at once, without looking for others that are unused. The pointer must
    // not be used afterwards.
    Resources::UnloadAsset(text);
    EXPECT_EQ(Resources::loadedCount(), 0u);
}
