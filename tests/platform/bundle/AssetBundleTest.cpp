/*
 * Builds small bundles with BundleWriter, opens them through AssetBundle from a file, from memory
 * or asynchronously, and checks what comes out. Most tests start from one sample bundle that the
 * fixture writes into a scratch folder; the tests of bad input assemble a raw zip or change the
 * written bytes instead. Open bundles, the asset size limit and the scene lookup are shared by the
 * whole process, so each test's bundles are unloaded in TearDown and a changed limit is put back.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include "platform/bundle/AssetBundleCreateRequest.h"
#include "platform/bundle/AssetBundleManifest.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/bundle/SceneAsset.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/bundle/BundleFixtures.h"
#include "support/EngineTestFixture.h"

using namespace Engine;
using Tovela::Test::AnyLineHas;
using Tovela::Test::Bytes;
using Tovela::Test::MakePng;
using Tovela::Test::ReadBytes;
using Tovela::Test::ScratchDir;
using Tovela::Test::Spinner;
using Tovela::Test::WriteBytes;

namespace {

// Describes an asset whose data lives in an entry that is added separately. Several assets may
// name the same entry, which is how two sprites and a texture share one picture in the sample.
BundleAssetInfo Info(const std::string& name, AssetKind kind, const std::string& entry) {
    BundleAssetInfo info;
    info.name = name;
    info.kind = kind;
    info.entry = entry;
    return info;
}

// Each test gets its own fixture object and therefore its own empty scratch folder. TearDown runs
// before the members are destroyed, so the bundles are unloaded before their files are deleted.
class AssetBundleTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The prefab in the sample names its component only by the string "Spinner"; without this
        // registration there would be no type to build from that name.
        TypeRegistry::Register<Spinner>();
    }
    // Bundles go first, while the engine they were loaded into is still up. Passing true also
    // destroys the assets that tests loaded and left behind.
    void TearDown() override {
        AssetBundle::UnloadAllAssetBundles(true);
        EngineTest::TearDown();
    }

    // One bundle with an asset of each kind that loads without an outside library.
    static BundleWriter Sample() {
        BundleWriter w("lobby/ui");
        // The text begins with a three-byte UTF-8 byte-order mark, so 16 bytes are stored for 13
        // characters of script.
        w.AddAsset("assets/luabytes/Start/Lua/GameMain.lua.bytes", AssetKind::TextAsset,
                   Bytes("\xEF\xBB\xBFGameMain = {}"));
        w.AddEntry("assets/ui/atlas.png", MakePng(4, 2, 255, 0, 0));
        w.AddAsset(Info("assets/ui/atlas.png", AssetKind::Texture2D, "assets/ui/atlas.png"));
        // The picture is 4 by 2 pixels, so coin covers x 0 to 2 and gem x 2 to 4: two halves that
        // can only be told apart by their rects.
        for (auto [name, x] : {std::pair{"assets/ui/coin", 0.f}, std::pair{"assets/ui/gem", 2.f}}) {
            BundleAssetInfo s = Info(name, AssetKind::Sprite, "assets/ui/atlas.png");
            s.rect = Rect(x, 0, 2, 2);
            w.AddAsset(s);
        }
        // The icon and script values use short names, not full paths, so loading the prefab also
        // exercises the name lookup inside the bundle.
        w.AddAsset("assets/ui/Ball.prefab", AssetKind::GameObject, Bytes(R"({"format":1,"root":
            {"name":"Ball","components":[{"type":"Spinner","fields":{"speed":2.5,
             "icon":{"asset":"coin","kind":"sprite"},
             "script":{"asset":"GameMain.lua","kind":"text"}}}]}})"));
        w.AddAsset("assets/scenes/Main.scene", AssetKind::Scene, Bytes(R"({"format":1,"roots":[
            {"name":"Camera"},{"name":"Board","children":[{"name":"Cell"}]}]})"));
        // The dependency is named before its bundle is added. That is allowed because names are
        // checked in Resolve, which therefore has to come after the last AddBundle and before
        // ToJson.
        BundleGraph graph;
        graph.AddBundle("lobby/ui", {"lobby/common"});
        graph.AddBundle("lobby/common");
        std::string error;
        EXPECT_TRUE(graph.Resolve(&error)) << error;
        w.AddAsset("assetbundlemanifest", AssetKind::AssetBundleManifest, Bytes(graph.ToJson()));
        return w;
    }

    // Writes to the same path on every call within a test. It uses EXPECT because the ASSERT
    // macros return without a value and do not compile in a function that returns one.
    std::string WriteSample() {
        std::string path = dir_ / "lobby/ui";
        std::string error;
        EXPECT_TRUE(Sample().WriteToFile(path, &error)) << error;
        return path;
    }

    ScratchDir dir_;
};

// A zip archive written entry by entry, for bundles the writer would never make.
std::vector<uint8_t> RawZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &e);
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &e);
    // The archive takes over one reference to the source and gives it up in zip_close. This extra
    // reference keeps the buffer alive so the finished archive can be read back from it.
    zip_source_keep(buffer);
    std::vector<std::string> keep;
    // libzip is given pointers into these strings without copying them (the last argument 0) and
    // reads them in zip_close. Growing the vector would move the strings, and a short one such as
    // "abc" keeps its characters inside the string object, so its pointer would dangle.
    keep.reserve(entries.size());
    for (auto& [name, data] : entries) {
        keep.push_back(data);
        zip_file_add(z, name.c_str(), zip_source_buffer(z, keep.back().data(), keep.back().size(), 0), 0);
    }
    // The archive is put together here, so the size and the bytes can be read from the source only
    // after this call.
    zip_close(z);
    zip_source_open(buffer);
    zip_stat_t st;
    zip_source_stat(buffer, &st);
    std::vector<uint8_t> out(st.size);
    zip_source_read(buffer, out.data(), st.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&e);
    return out;
}

// The request is taken by value so that the coroutine holds its own share while suspended. The two
// pointers are not owned and must stay valid until the task has finished.
Task AwaitRequest(std::shared_ptr<AssetBundleCreateRequest> request, long long* frame, bool* opened) {
    co_await request;
    *frame = Time::frameCount();
    *opened = request->assetBundle() != nullptr;
}

}  // namespace

TEST_F(AssetBundleTest, RoundTripLoadsEveryKind) {
    AssetBundle* bundle = AssetBundle::LoadFromFile(WriteSample());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "lobby/ui");
    // The names come back in byte order, not in the order of adding: "assetb" sorts before
    // "assets", and the capital B of Ball.prefab before the small a of atlas.png.
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"assetbundlemanifest", "assets/luabytes/Start/Lua/GameMain.lua.bytes",
                                        "assets/scenes/Main.scene", "assets/ui/Ball.prefab",
                                        "assets/ui/atlas.png", "assets/ui/coin", "assets/ui/gem"}));

    auto* script = bundle->LoadAsset<TextAsset>("assets/luabytes/Start/Lua/GameMain.lua.bytes");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->text(), "GameMain = {}");
    EXPECT_EQ(script->bytes().size(), 16u);  // the byte-order mark stays in the raw bytes
    // The short name drops the last extension, .bytes, and ignores case. The same pointer shows
    // that the second load returned the object already made.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("gamemain.lua"), script);

    auto* atlas = bundle->LoadAsset<Texture2D>("atlas");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->width(), 4);
    EXPECT_EQ(atlas->GetPixel(1, 1), Color(1, 0, 0, 1));
    auto* coin = bundle->LoadAsset<Sprite>("coin");
    auto* gem = bundle->LoadAsset<Sprite>("gem");
    ASSERT_TRUE(coin && gem);
    EXPECT_EQ(gem->rect(), Rect(2, 0, 2, 2));
    // Sprites of one picture share its texture, and a sprite also answers a texture request.
    EXPECT_EQ(coin->texture().get(), atlas);
    EXPECT_EQ(gem->texture().get(), atlas);
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("coin"), atlas);

    // A prefab loads as a template. Its asset fields must point at the very objects that the
    // direct loads above returned, not at second copies.
    auto* ball = bundle->LoadAsset<GameObject>("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->isTemplate());
    auto* spinner = ball->GetComponent<Spinner>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->icon.get(), coin);
    EXPECT_EQ(spinner->script.get(), script);
    // The copy is a live object with its own component, yet its icon is still the shared sprite.
    // The speed of 2.5 differs from the field's default of 1, so it must have come from the JSON.
    GameObject* copy = Object::Instantiate(ball);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_FLOAT_EQ(copy->GetComponent<Spinner>()->speed, 2.5f);
    EXPECT_EQ(copy->GetComponent<Spinner>()->icon.get(), coin);

    auto* manifest = bundle->LoadAsset<AssetBundleManifest>(AssetBundleManifest::kAssetName);
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->GetAllDependencies("lobby/ui"), std::vector<std::string>{"lobby/common"});

    EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string>{"assets/scenes/Main.scene"});
    // The open bundle makes its scenes known to SceneManager, which finds this one by the file
    // name without folder or extension.
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    Scene* main = SceneManager::GetSceneByName("Main");
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->rootCount(), 2);
    EXPECT_EQ(main->GetRootGameObjects()[1]->transform()->GetChild(0)->name(), "Cell");

    // A name that exists but cannot serve the asked kind gives null, just like an unknown name.
    EXPECT_EQ(bundle->LoadAsset("coin", AssetKind::AudioClip), nullptr);
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("nothing"), nullptr);
}

TEST_F(AssetBundleTest, MemoryAndFileGiveTheSameBundle) {
    std::string error;
    auto bytes = Sample().WriteToMemory(&error);
    ASSERT_TRUE(bytes) << error;
    // The two sides come from separate Sample() calls, so this also requires that equal content is
    // always packed into equal bytes.
    EXPECT_EQ(*bytes, ReadBytes(WriteSample()));
    AssetBundle* bundle = AssetBundle::LoadFromMemory(*bytes);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->path(), "");
    ASSERT_NE(bundle->LoadAsset<Sprite>("gem"), nullptr);
}

TEST_F(AssetBundleTest, BadFilesAreRefusedWithTheFileNamed) {
    // Half of a valid archive cannot be opened because a zip keeps its central directory at the
    // end, and the cut removes it.
    auto valid = ReadBytes(WriteSample());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fragment;
    } cases[] = {
        {"empty", {}, "cannot open"},
        {"text", Bytes("this is not a zip archive at all"), "cannot open"},
        {"truncated", std::vector<uint8_t>(valid.begin(), valid.begin() + valid.size() / 2), "cannot open"},
        {"no-index", RawZip({{"a.txt", "abc"}}), "no index"},
        {"bad-index", RawZip({{"index.json", "{\"format\":1,"}}), "not JSON"},
        {"lying-index", RawZip({{"index.json", R"({"format":1,"assets":[
            {"name":"a","kind":"text","entry":"a.txt","size":3}]})"}}), "does not hold"},
    };
    for (auto& c : cases) {
        std::string path = dir_ / c.name;
        WriteBytes(path, c.bytes);
        // A new capture for each case keeps the count exact: one failed open must log one error,
        // naming both the path and the reason. The texts are taken before the load from memory,
        // whose own messages are not counted.
        Log::Capture log;
        EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr) << c.name;
        auto errors = log->Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.fragment), std::string::npos) << errors[0];
        EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes), nullptr) << c.name;
    }
    Log::Capture log;
    EXPECT_EQ(AssetBundle::LoadFromFile(dir_ / "missing"), nullptr);
    EXPECT_TRUE(AnyLineHas(*log, dir_ / "missing"));
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, DamagedEntryFailsAtLoadAndTheRestStaysUsable) {
    // Entries named .png are stored uncompressed, so the pattern can be found and spoilt.
    BundleWriter w("damaged");
    w.AddAsset("blob.png", AssetKind::TextAsset, Bytes("PATTERN-0123456789"));
    w.AddAsset("fine.txt", AssetKind::TextAsset, Bytes("fine"));
    std::string error;
    auto bytes = w.WriteToMemory(&error);
    ASSERT_TRUE(bytes) << error;
    // Searching the raw archive works because the entry's bytes lie in it unchanged. Flipping bit
    // 0x20 turns P into p, which keeps the length but no longer matches the CRC-32 stored for the
    // entry.
    std::string text(bytes->begin(), bytes->end());
    size_t at = text.find("PATTERN");
    ASSERT_NE(at, std::string::npos);
    (*bytes)[at] ^= 0x20;

    AssetBundle* bundle = AssetBundle::LoadFromMemory(*bytes);
    // Opening succeeds because the index is intact; the bad checksum shows only when the entry
    // itself is read.
    ASSERT_NE(bundle, nullptr);
    Log::Capture log;
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("blob.png"), nullptr);
    EXPECT_TRUE(AnyLineHas(*log, "cannot read entry \"blob.png\""));
    ASSERT_NE(bundle->LoadAsset<TextAsset>("fine.txt"), nullptr);
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("fine.txt")->text(), "fine");
}

TEST_F(AssetBundleTest, OversizedEntryIsRefusedBeforeAnyInflating) {
    std::string path = WriteSample();
    uint64_t old = AssetBundle::maxAssetBytes();
    // With a limit of 8 bytes the 16-byte script is already too large, so the whole bundle is
    // refused at opening. The old limit is restored before the log is checked, since later tests
    // would otherwise inherit it.
    AssetBundle::SetMaxAssetBytes(8);
    Log::Capture log;
    EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr);
    AssetBundle::SetMaxAssetBytes(old);
    EXPECT_TRUE(AnyLineHas(*log, "above the limit"));
}

TEST_F(AssetBundleTest, UnloadWithOrWithoutTheLoadedAssets) {
    std::string path = WriteSample();
    AssetBundle* first = AssetBundle::LoadFromFile(path);
    ASSERT_NE(first, nullptr);
    // A Ref does not keep its object alive and turns false once the object is gone, whereas the
    // shared pointer below counts as a holder.
    Ref<AssetBundle> firstRef(first);
    std::shared_ptr<TextAsset> held = first->LoadAssetShared<TextAsset>("GameMain.lua");
    Ref<Sprite> loose(first->LoadAsset<Sprite>("coin"));
    ASSERT_TRUE(held && loose);

    first->Unload(false);
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(held->IsDestroyed());
    EXPECT_EQ(held->text(), "GameMain = {}");
    EXPECT_FALSE(loose);  // nothing held it but the bundle
    AssetBundle::UnloadAllAssetBundles(true);  // the unloaded bundle is gone and not unloaded again
    EXPECT_FALSE(held->IsDestroyed());

    AssetBundle* second = AssetBundle::LoadFromFile(path);
    ASSERT_NE(second, nullptr);
    // A newly opened bundle makes new objects even for the same file. Comparing addresses is
    // meaningful because held is still alive, so its memory cannot have been reused.
    EXPECT_EQ(second->LoadAsset<TextAsset>("GameMain.lua") == held.get(), false);
    std::shared_ptr<TextAsset> heldAgain = second->LoadAssetShared<TextAsset>("GameMain.lua");
    Ref<GameObject> ball(second->LoadAsset<GameObject>("Ball"));
    ASSERT_TRUE(ball);
    // One file may be open twice. The list then holds two separate bundles in the order they were
    // opened.
    AssetBundle* third = AssetBundle::LoadFromFile(path);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), (std::vector<AssetBundle*>{second, third}));

    AssetBundle::UnloadAllAssetBundles(true);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    // Passing true destroys assets even when they are held. The shared pointer still points at an
    // object, but one marked as destroyed.
    EXPECT_TRUE(heldAgain->IsDestroyed());
    EXPECT_FALSE(ball);
    EXPECT_FALSE(SceneManager::LoadScene("Main"));  // the scene went with its bundle
}

TEST_F(AssetBundleTest, AsyncOpenIsDoneInTheNextFrame) {
    std::string path = WriteSample();
    GameObject* host = GameObject::Create("host");
    auto* behaviour = host->AddComponent<Spinner>();

    auto request = AssetBundle::LoadFromFileAsync(path);
    auto failing = AssetBundle::LoadFromFileAsync(dir_ / "missing");
    auto memory = AssetBundle::LoadFromMemoryAsync(ReadBytes(path));
    // The start value of -1 is no frame number, so a task that was never resumed fails the
    // comparison below.
    long long resumedIn = -1;
    bool opened = false;
    behaviour->StartTask(AwaitRequest(request, &resumedIn, &opened));
    // Even the request for a missing file must not finish at once; callers can rely on a request
    // being pending until the next frame.
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->assetBundle(), nullptr);

    long long frameOfStep = Time::frameCount() + 1;
    Frames(1);
    EXPECT_TRUE(request->IsDone());
    ASSERT_NE(request->assetBundle(), nullptr);
    EXPECT_EQ(request->assetBundle()->name(), "lobby/ui");
    // The waiting task resumes in the same frame that completes the request, not one frame later.
    EXPECT_EQ(resumedIn, frameOfStep);
    EXPECT_TRUE(opened);
    // Failure also counts as done. The bundle is then null, so code that awaits a request has to
    // check the result.
    EXPECT_TRUE(failing->IsDone());
    EXPECT_EQ(failing->assetBundle(), nullptr);
    ASSERT_TRUE(memory->IsDone());
    EXPECT_NE(memory->assetBundle(), nullptr);

    request->assetBundle()->Unload(true);
    // The request does not keep the bundle alive and gives null after the unload instead of a
    // stale pointer.
    EXPECT_EQ(request->assetBundle(), nullptr);
}
