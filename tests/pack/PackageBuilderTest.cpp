/*
 * Builds packages from small source trees and checks them by reading them back, mostly with the
 * client's own readers and once with Python's csv module. The tests scan the sources into a plan,
 * build it into a folder, then either open the bundles and lists or compare whole folders byte by
 * byte. Bundles and runtime objects are held in shared state, which the fixture clears after each
 * test. Beyond content, the tests pin down that results do not depend on file times or the number
 * of workers, that foreign folders are left alone, and that an incremental build equals a clean
 * one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ContentSource.h"
#include "PackageBuilder.h"
#include "launch/AppConfig.h"
#include "launch/PathAndName.h"
#include "launch/VersionInfo.h"
#include "pack/PackFixture.h"
#include "platform/bundle/AssetBundleManifest.h"
#include "platform/bundle/SceneAsset.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/media/SpriteAtlas.h"
#include "util/Md5.h"

using namespace Tovela::Pack;
using Tovela::Test::MakePng;
using Tovela::Test::ReadBytes;
using Tovela::Test::Spinner;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// Joins scan and build into one call and clears the engine's shared state after each test.
class PackageBuilderTest : public Tovela::Test::PackTest {
protected:
    // False means that either step failed, with the reasons of both collected in d. The plan is
    // tested first because it is dereferenced for the build. The worker count is passed on so that
    // tests can compare runs with different numbers.
    bool Build(const fs::path& out, Diagnostics& d, int jobs = 0) {
        auto plan = ContentSource::Scan(Src().string(), {}, d);
        return plan && PackageBuilder::Build(*plan, out.string(), {jobs, nullptr}, d);
    }
    // Loaded bundles and instantiated objects outlive the test body, and later tests open bundles
    // with the same names.
    void TearDown() override {
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        Engine::Runtime::Get().Reset();
    }
};

}  // namespace

// The round trip: pack, open every bundle the way the client does, load each kind, instantiate
// the template, and read the manifests with the client's own readers.
TEST_F(PackageBuilderTest, BuildsAPackageTheClientReads) {
    Engine::Runtime::Get().Reset();
    // Ball.prefab.json names "Spinner" as a component type, so the type must be known before the
    // template is instantiated.
    Engine::TypeRegistry::Register<Spinner>();
    WriteSampleTree();
    Diagnostics d;
    ASSERT_TRUE(Build(Out(), d)) << ::testing::PrintToString(d.errors);
    // The sample tree also holds editor leftovers and a hidden folder, and these must be passed
    // over without a warning.
    EXPECT_EQ(d.warnings.size(), 0u) << ::testing::PrintToString(d.warnings);

    std::string csv = Read(Out() / "versions.csv");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u) << "versions.csv starts with a byte-order mark";
    auto manifest = Tovela::VersionInfo::Parse(csv, true);
    ASSERT_TRUE(manifest.ok()) << manifest.error;
    EXPECT_EQ(manifest.info->version, "1.0.0");
    Names paths;
    for (const auto& r : manifest.info->FileInfos()) {
        paths.push_back(r->path);
        // Hash and size are taken again from the file on disk, so the record must describe the
        // bytes as finally written.
        EXPECT_EQ(r->md5, Tovela::Md5::OfFile((Out() / r->path).string()).value()) << r->path;
        EXPECT_EQ(r->size, fs::file_size(Out() / r->path)) << r->path;
        EXPECT_EQ(r->version, "1.0.0");
    }
    // Comparing the whole list checks the order too, which is by path. Each top folder below lua/
    // becomes one bundle with a lower-case name, so Game_Keno gives luabytes/game_keno, and
    // config.json is shipped as config.bytes. The .meta file, the .vscode folder and
    // adjust/token.txt have no entry.
    EXPECT_EQ(paths, (Names{"config.bytes", "data/table.json", "game_keno/ui", "lobby/common", "luabytes/config",
                            "luabytes/game_keno", "luabytes/start", "manifest", "odd, \"name\" 文件.txt", "uiinit"}));

    auto list = Tovela::PathAndName::ParseList(Read(Out() / "FileInfos.txt"));
    ASSERT_TRUE(list) << list.error();
    const std::vector<Tovela::PathAndName>& shipped = *list;
    // One more than the records: this list also names versions.csv, which cannot hold a hash of
    // itself.
    ASSERT_EQ(shipped.size(), paths.size() + 1);
    EXPECT_EQ(shipped.back().pathName, "versions.csv");
    // The third entry shows the split: path is the folder alone, pathName the folder and the file.
    EXPECT_EQ(shipped[2].path, "game_keno");
    EXPECT_EQ(shipped[2].pathName, "game_keno/ui");
    EXPECT_TRUE(fs::exists(Out() / "adjust/token.txt"));  // shipped, but neither listed nor copied

    auto config = Tovela::AppConfig::FromJson(Read(Out() / "config.bytes"));
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->version, "1.0.0");
    EXPECT_EQ(config->channel, 10000);

    using namespace Engine;
    AssetBundle* start = AssetBundle::LoadFromFile((Out() / "luabytes/start").string());
    ASSERT_NE(start, nullptr);
    // The bundle's name is lower case, but the asset inside keeps the spelling of the script's
    // path.
    EXPECT_EQ(start->GetAllAssetNames(), Names{"assets/luabytes/Start/Lua/GameMain.lua.bytes"});
    EXPECT_NE(start->LoadAsset<TextAsset>("assets/luabytes/Start/Lua/GameMain.lua.bytes")->text().find("GameMain"),
              std::string::npos);
    // A script directly under lua/ gets a bundle of its own, named after the file.
    AssetBundle* config1 = AssetBundle::LoadFromFile((Out() / "luabytes/config").string());
    ASSERT_NE(config1, nullptr);
    EXPECT_EQ(config1->GetAllAssetNames(), Names{"assets/luabytes/config.lua.bytes"});

    AssetBundle* lobby = AssetBundle::LoadFromFile((Out() / "lobby/common").string());
    ASSERT_NE(lobby, nullptr);
    // "gem" is written in the long form with a pivot, the rectangle being its second half: x 4, y
    // 0, 4 by 4 of the 8x4 picture.
    EXPECT_EQ(lobby->LoadAsset<Sprite>("gem")->rect(), Rect(4, 0, 4, 4));
    EXPECT_EQ(lobby->LoadAsset<Sprite>("gem")->normalizedPivot(), Vector2(0.5f, 0));
    // Cutting sprites out of a picture does not take the whole picture away; it still loads as a
    // texture.
    EXPECT_EQ(lobby->LoadAsset<Texture2D>("atlas")->width(), 8);

    AssetBundle* game = AssetBundle::LoadFromFile((Out() / "game_keno/ui").string());
    ASSERT_NE(game, nullptr);
    EXPECT_NE(game->LoadAsset<Sprite>("bg"), nullptr);  // "pictures": "sprite"
    // The template's icon lies in lobby/common, which was opened above and stays open.
    GameObject* ball = Object::Instantiate(game->LoadAsset<GameObject>("Ball"));
    ASSERT_NE(ball, nullptr);
    // Compares addresses: the component must point at the very sprite that the other bundle hands
    // out, not at a copy.
    EXPECT_EQ(ball->GetComponent<Spinner>()->icon.get(), lobby->LoadAsset<Sprite>("coin"));
    // This reference names no bundle, so it is looked up in the template's own.
    EXPECT_EQ(ball->GetComponent<Spinner>()->script->text(), "rules");
    // The scene is found by its bare name because the bundle that holds it is open.
    EXPECT_TRUE(SceneManager::LoadScene("Board"));

    AssetBundle* manifestBundle = AssetBundle::LoadFromFile((Out() / "manifest").string());
    ASSERT_NE(manifestBundle, nullptr);
    auto* graph = manifestBundle->LoadAsset<AssetBundleManifest>(AssetBundleManifest::kAssetName);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetAllDependencies("game_keno/ui"), Names{"lobby/common"});  // found in the template
    // The bundle "manifest" describes the others and does not list itself.
    EXPECT_EQ(graph->GetAllAssetBundles(), (Names{"game_keno/ui", "lobby/common", "luabytes/config",
                                                  "luabytes/game_keno", "luabytes/start", "uiinit"}));
}

TEST_F(PackageBuilderTest, SameSourcesGiveTheSameBytes) {
    WriteSampleTree();
    Diagnostics d;
    // One worker here and eight below, so any dependence on the order in which work finishes would
    // show as different bytes.
    ASSERT_TRUE(Build(Out(), d, 1)) << ::testing::PrintToString(d.errors);
    // New times on every source file, and another number of workers.
    for (auto& e : fs::recursive_directory_iterator(Src()))
        if (e.is_regular_file()) fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(30));
    fs::path again = dir_.path() / "again";
    ASSERT_TRUE(Build(again, d, 8)) << ::testing::PrintToString(d.errors);
    // A snapshot maps relative paths to bytes, so equality covers the set of files as well as
    // their content.
    auto first = Snapshot(Out()), second = Snapshot(again);
    EXPECT_EQ(first.size(), 13u);  // ten records, the two lists, one shipped-only file
    EXPECT_TRUE(first == second);

    // A rebuild into the same folder replaces the earlier package as a whole.
    fs::remove(Src() / "files/data/table.json");
    ASSERT_TRUE(Build(Out(), d)) << ::testing::PrintToString(d.errors);
    // A file whose source is gone must not linger from the earlier package.
    EXPECT_FALSE(fs::exists(Out() / "data/table.json"));
    EXPECT_FALSE(fs::exists(dir_.path() / "out.partial"));
}

// A folder of pictures marked in bundle.json becomes one page: each picture keeps its pixels in a
// rectangle of its own, the atlas hands out sprites by file name, and the same pictures stay
// reachable as the bundle's sprite assets, cut from the same page texture.
TEST_F(PackageBuilderTest, AtlasFolderBecomesOnePageWithASpritePerPicture) {
    using namespace Engine;
    WriteSampleTree();
    // Replaces the sample's settings, marking the folder "icons" as an atlas with one pixel
    // between pictures.
    Write("bundles/game_keno/ui/bundle.json", R"({"atlases": {"icons": {"padding": 1}}})");
    // Sizes and colours all differ, so a sprite that got another picture's rectangle fails on its
    // size or its pixels. The star lies in a subfolder to show that those are packed too.
    struct Pic {
        const char* file;
        int w, h;
        uint8_t r, g, b;
    } pics[] = {{"icons/coin.png", 4, 4, 255, 0, 0}, {"icons/gem.png", 3, 5, 0, 255, 0},
                {"icons/more/star.png", 6, 2, 0, 0, 255}};
    for (const auto& p : pics) WriteRaw(std::string("bundles/game_keno/ui/") + p.file, MakePng(p.w, p.h, p.r, p.g, p.b));
    Diagnostics d;
    ASSERT_TRUE(Build(Out(), d)) << ::testing::PrintToString(d.errors);

    AssetBundle* game = AssetBundle::LoadFromFile((Out() / "game_keno/ui").string());
    ASSERT_NE(game, nullptr);
    auto* atlas = game->LoadAsset<SpriteAtlas>("icons");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->spriteCount(), 3);
    EXPECT_EQ(atlas->GetSprite("nothing"), nullptr);
    std::vector<Rect> rects;
    for (const auto& p : pics) {
        // The sprite's name is the file name without folder and extension: icons/more/star.png
        // gives "star".
        std::string name = fs::path(p.file).stem().string();
        SCOPED_TRACE(name);
        auto sprite = atlas->GetSprite(name);
        ASSERT_NE(sprite, nullptr);
        // Asking twice must give the same object, not a new sprite per call.
        EXPECT_EQ(sprite, atlas->GetSprite(name));
        EXPECT_TRUE(atlas->CanBindTo(sprite.get()));
        Rect r = sprite->rect();
        EXPECT_EQ(r.width, p.w);
        EXPECT_EQ(r.height, p.h);
        // Checks each pixel of the rectangle, edges included, so a neighbour spilling over would
        // be seen. The pictures have one colour each, so the direction of the rows plays no part.
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                ASSERT_EQ(sprite->texture()->GetPixel(static_cast<int>(r.x) + x, static_cast<int>(r.y) + y),
                          Color(p.r / 255.f, p.g / 255.f, p.b / 255.f, 1));
        // The bundle's sprite asset of the picture: same rectangle, same page object.
        auto* asset = game->LoadAsset<Sprite>(name);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->rect(), r);
        EXPECT_EQ(asset->texture(), atlas->texture());
        // Being apart on one side is enough. With another picture at x 0 and 4 wide, this one
        // passes from x 5 on, or by standing clear to the left, above or below.
        for (const Rect& other : rects)  // apart by at least the padding
            EXPECT_TRUE(r.x >= other.x + other.width + 1 || other.x >= r.x + r.width + 1 || r.y >= other.y + other.height + 1 ||
                        other.y >= r.y + r.height + 1);
        // Stored after the comparison, so a rectangle is never compared with itself.
        rects.push_back(r);
    }
    // Subtracting one flips the lowest set bit and those below it: 16 & 15 is 0, while 12 & 11
    // leaves 8.
    EXPECT_EQ(atlas->texture()->width() & (atlas->texture()->width() - 1), 0);  // a power of two
    // A packed picture is not stored alone: asked for as a texture, it answers its page.
    EXPECT_EQ(game->LoadAsset<Texture2D>("assets/game_keno/ui/icons/coin.png"), atlas->texture().get());

    // The page is the same bytes whatever the order of workers.
    fs::path again = dir_.path() / "again";
    ASSERT_TRUE(Build(again, d, 8)) << ::testing::PrintToString(d.errors);
    EXPECT_EQ(ReadBytes(Out() / "game_keno/ui"), ReadBytes(again / "game_keno/ui"));

    // Mistakes in an atlas stop the build with the folder or file named.
    struct Case {
        // Each case starts from the working atlas tree and puts in one fault; the fragment is
        // looked for in the joined errors.
        const char* what;
        std::function<void(PackageBuilderTest&)> spoil;
        const char* fragment;
    } cases[] = {
        {"same name", [](auto& t) { t.WriteRaw("bundles/game_keno/ui/icons/more/coin.jpg", {}); },
         "bundles/game_keno/ui/icons/more/coin.jpg: gives the sprite name \"coin\""},
        {"empty", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", R"({"atlases": ["icons", "empty"]})"); },
         "bundles/game_keno/ui/empty: is an atlas folder (\"atlases\" in bundle.json) without pictures"},
        {"too small", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", R"({"atlases": {"icons": {"maxSize": 8}}})"); },
         "bundles/game_keno/ui/icons: the pictures do not fit on one page of 8x8 pixels"},
        {"outside", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", R"({"atlases": ["../lobby"]})"); },
         "atlas folder \"../lobby\" is not a folder path inside the bundle"},
        {"nested", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", R"({"atlases": ["icons", "icons/more"]})"); },
         "atlas folder \"icons/more\" overlaps atlas folder \"icons\""},
        {"kinds", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", R"({"atlases": ["icons"], "kinds": {"icons/gem.png": "texture"}})"); },
         "\"icons/gem.png\" is packed into the atlas of bundles/game_keno/ui/icons"},
        {"bad picture", [](auto& t) { t.Write("bundles/game_keno/ui/icons/gem.png", "not a picture"); },
         "bundles/game_keno/ui/icons/gem.png: is not a PNG or JPEG picture"},
        {"setting", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", R"({"atlases": {"icons": {"pading": 1}}})"); },
         "\"pading\" is not an atlas setting"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The tree is repaired, not wiped: settings and pictures are written again because cases
        // overwrite them, gem.png among them.
        Write("bundles/game_keno/ui/bundle.json", R"({"atlases": {"icons": {"padding": 1}}})");
        for (const auto& p : pics) WriteRaw(std::string("bundles/game_keno/ui/") + p.file, MakePng(p.w, p.h, p.r, p.g, p.b));
        c.spoil(*this);
        // Fresh for each case, so an earlier message cannot satisfy a later check.
        Diagnostics bad;
        EXPECT_FALSE(Build(dir_.path() / "bad", bad));
        std::string all;
        for (const auto& e : bad.errors) all += e + "\n";
        EXPECT_NE(all.find(c.fragment), std::string::npos) << all;
        // The added coin.jpg is the one file that the rewriting above does not undo, and its name
        // clash would show up in the later cases. Where it does not exist, remove just returns
        // false.
        fs::remove(Src() / "bundles/game_keno/ui/icons/more/coin.jpg");
    }
}

// Python's csv module is a reader nobody here wrote: what it reads must be what the client reads.
TEST_F(PackageBuilderTest, VersionsCsvReadsBackTheSameThroughPythonCsv) {
    WriteSampleTree();
    // Quotes and a comma in one name force the writer to quote the field and double the quotes in
    // it.
    Write("files/line\"quote,\"comma.txt", "q");
    Diagnostics d;
    ASSERT_TRUE(Build(Out(), d)) << ::testing::PrintToString(d.errors);
    std::string script = dir_ / "read.py";
    // The utf-8-sig codec drops the byte-order mark, and newline='' leaves line ends to the csv
    // module. Fields are joined by 0x1f and rows ended by 0x1e, which do not occur in the names,
    // so a field split at the wrong comma cannot pass unnoticed.
    Tovela::Test::WriteBytes(script, Tovela::Test::Bytes(
                           "import csv, sys\n"
                           "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                           "    for row in csv.reader(f):\n"
                           "        sys.stdout.write('\\x1f'.join(row) + '\\x1e')\n"));
    std::string output;
    // Error output lands in the same string, so a Python traceback shows in the failure message.
    ASSERT_EQ(Run("python3 '" + script + "' '" + (Out() / "versions.csv").string() + "'", &output), 0) << output;

    auto manifest = Tovela::VersionInfo::Parse(Read(Out() / "versions.csv"), true);
    ASSERT_TRUE(manifest.ok());
    // The first row holds the version alone; the rows after it are path, hash, size and version in
    // this order.
    std::string expected = manifest.info->version + "\x1e";
    for (const auto& r : manifest.info->FileInfos())
        expected += r->path + "\x1f" + r->md5 + "\x1f" + std::to_string(r->size) + "\x1f" + r->version + "\x1e";
    EXPECT_EQ(output, expected);
    EXPECT_NE(output.find("line\"quote,\"comma.txt"), std::string::npos);
}

TEST_F(PackageBuilderTest, OutputFolderThatHoldsSomethingElseIsNeverReplaced) {
    WriteSampleTree();
    // The output folder exists before the build and holds a file that no build wrote.
    Tovela::Test::WriteBytes(Out() / "thesis.doc", Tovela::Test::Bytes("years of work"));
    Diagnostics d;
    EXPECT_FALSE(Build(Out(), d));
    ASSERT_EQ(d.errors.size(), 1u);
    EXPECT_NE(d.errors[0].find(Out().string()), std::string::npos);
    EXPECT_EQ(Read(Out() / "thesis.doc"), "years of work");

    // Nor may the package lie inside its sources or hold them.
    for (const fs::path& inside : {Src() / "files/out", Src().parent_path()}) {
        // The first path lies inside the sources, the second is the folder that contains them;
        // replacing that one would delete the sources themselves. Both must give a single error
        // that mentions the source tree.
        Diagnostics again;
        EXPECT_FALSE(Build(inside, again)) << inside;
        ASSERT_EQ(again.errors.size(), 1u) << inside;
        EXPECT_NE(again.errors[0].find("source tree"), std::string::npos) << again.errors[0];
    }
    // The refusal has to come before anything is created.
    EXPECT_FALSE(fs::exists(Src() / "files/out"));
    EXPECT_TRUE(fs::exists(Src() / "config.json"));
}

// Development builds take over what did not change; what they write must still be exactly what a
// clean build of the same sources writes.
TEST_F(PackageBuilderTest, IncrementalBuildRemakesOnlyWhatChangedAndMatchesACleanBuild) {
    WriteSampleTree();
    // Scans anew on each call, so edits between builds are seen, and expects success each time.
    // The summary goes out through the reference for the checks that follow.
    auto build = [&](const fs::path& out, bool incremental, BuildSummary& summary) {
        Diagnostics d;
        auto plan = ContentSource::Scan(Src().string(), {}, d);
        BuildOptions o;
        o.incremental = incremental;
        bool ok = plan && PackageBuilder::Build(*plan, out.string(), o, d, &summary);
        EXPECT_TRUE(ok) << ::testing::PrintToString(d.errors);
    };
    // An incremental build keeps a record file that a clean build does not write; without it the
    // two folders can be compared exactly.
    auto withoutStamp = [](const fs::path& root) {
        auto files = Snapshot(root);
        files.erase(".tovela-build.json");
        return files;
    };
    BuildSummary first, again, edited, clean;
    build(Out(), true, first);
    EXPECT_EQ(first.rebuilt, 9u);  // six bundles, two listed files, one shipped-only file
    EXPECT_TRUE(fs::exists(Out() / ".tovela-build.json"));
    build(Out(), true, again);
    // Nothing was edited, so nothing may be made again and no path reported as changed.
    EXPECT_EQ(again.rebuilt, 0u);
    EXPECT_TRUE(again.changed.empty()) << ::testing::PrintToString(again.changed);

    // Touches one script and one loose file, each behind a different output, so exactly two must
    // be remade.
    Write("lua/Game_Keno/Rules.lua", "return { rows = 10 }\n");
    Write("files/data/table.json", "{\"rows\": 10}");
    build(Out(), true, edited);
    EXPECT_EQ(edited.rebuilt, 2u);
    // The changes are named by their output paths: the edited script appears as the bundle that
    // contains it.
    EXPECT_EQ(edited.changed, (Names{"data/table.json", "luabytes/game_keno"}));

    fs::path cleanOut = dir_.path() / "clean";
    build(cleanOut, false, clean);
    EXPECT_FALSE(fs::exists(cleanOut / ".tovela-build.json"));
    // The incremental folder mixes kept and remade files, yet must match the clean one byte for
    // byte, the lists with their hashes included.
    EXPECT_TRUE(withoutStamp(Out()) == withoutStamp(cleanOut));
}
