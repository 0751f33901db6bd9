/*
 * Exercises the manager that hands out bundle assets, scenes and pictures, and the caches behind
 * it. Two kinds of holding are checked side by side: the requester names on an open bundle, and
 * the holders of each entry in the manager's asset list. Requests with a callback may be answered
 * inside the call or frames later, so the cases step frames until an answer arrives and often a
 * few more to catch a second one. Content is built and installed first, then bundles are unlisted,
 * removed, damaged or published to a local server to force a particular path. Pictures by URL have
 * their own cache, keyed by name.
 */
#include <gtest/gtest.h>

#include "platform/bundle/TextAsset.h"
#include "platform/engine/Scene.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture2D.h"
#include "platform/ui/RawImage.h"
#include "resources/ResourcesFixture.h"
#include "resources/ResourcesManager.h"
#include "support/FaultServer.h"

namespace Tovela {
namespace {

using Tovela::Test::AnyLineHas;
using Tovela::Test::MakePng;
using Tovela::Test::ReadFile;
using Tovela::Test::Text;
using Tovela::Test::WriteFile;

using Engine::GameObject;
using Engine::Sprite;
using Engine::TextAsset;
using Engine::Texture2D;
using Strings = std::vector<std::string>;
using Tovela::Test::Fault;
using Tovela::Test::FaultServer;
namespace fs = std::filesystem;

// What a callback received, in order; `null` counts answers with none.
struct Answers {
    // Its length is also the number of answers, so the tests wait for it to fill and compare it
    // whole to detect a missing or repeated answer.
    std::vector<std::string> names;
    int null = 0;
    template <class T>
    ResourcesManager::AssetCallBack<T> For() {
        // The callback keeps a pointer to this object, which therefore has to outlive every load
        // it was passed to.
        return [this](T* asset, const std::string& name) {
            names.push_back(name);
            if (!asset) ++null;
        };
    }
};

class ResourcesManagerTest : public Test::ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        // Fetched again for each test, after the base set-up has prepared the engine and the
        // bundle manager.
        rm_ = ResourcesManager::Instance();
    }

    // game/pics: sprites "coin" and "gem" (one picture each); game/ui: a template and a text.
    void Content() {
        // The third argument is spliced in after the dependencies, giving
        // {"dependencies":[],"pictures":"sprite"}; this is what makes the pictures of the bundle
        // load as sprites.
        Bundle("game/pics", {}, R"("pictures":"sprite")");
        Picture("game/pics", "coin.png", 10);
        Picture("game/pics", "gem.png", 20);
        Bundle("game/ui");
        Asset("game/ui", "Panel.prefab.json", R"({"format":1,"root":{"name":"Panel"}})");
        Asset("game/ui", "rules.txt", "rules");
        Install();
    }

    // The bundle's file stays on disk but the local manifest forgets it: the synchronous path
    // gives nothing and the asynchronous local open finds the file.
    void Unlist(const std::string& bundle) {
        auto& local = UpdateManager::Instance()->localVersionInfo;
        local->RemoveIf([&](const VersionRecord& r) { return r.path == bundle; });
        local->CreateDict();
    }

    ResourcesManager* rm_ = nullptr;
};

// Follows one sprite from a delayed first answer into the cache, then shows which kinds of request
// the cache serves.
TEST_F(ResourcesManagerTest, AsynchronousPathCachesSpritesAndTheCacheAddsHolders) {
    ASSERT_NO_FATAL_FAILURE(Content());
    Unlist("game/pics");
    Answers first;
    rm_->GetSpriteSync("game/pics", "coin", first.For<Sprite>(), "A");
    EXPECT_TRUE(first.names.empty()) << "the bundle is not listed: the answer comes later";
    ASSERT_TRUE(FramesUntil([&] { return !first.names.empty(); }));
    EXPECT_EQ(first.names, Strings{"coin"});
    EXPECT_EQ(first.null, 0);
    ASSERT_EQ(rm_->list.size(), 1u);
    // The name "A" now stands in two places, on the cache entry and on the open bundle; each keeps
    // its own list.
    EXPECT_EQ(rm_->list[0].holders, Strings{"A"});
    EXPECT_EQ(Requesters("game/pics"), Strings{"A"});

    // The cache answers at once and lists the new holder on the entry.
    Sprite* cached = dynamic_cast<Sprite*>(rm_->list[0].res.Get());
    Sprite* answered = nullptr;
    // No frame is stepped before the check, so the same pointer can only have come from within the
    // call.
    rm_->GetSpriteAsync("game/pics", "coin", [&](Sprite* s, const std::string&) { answered = s; }, "B");
    EXPECT_EQ(answered, cached);
    EXPECT_EQ(rm_->list[0].holders, (Strings{"A", "B"}));
    EXPECT_EQ(rm_->list.size(), 1u);

    // Templates and texts never go through the cache, even under names it holds.
    rm_->list.emplace_back("game/ui", "Panel", cached);
    GameObject* blueprint = nullptr;
    rm_->GetSceneObjectSync("game/ui", "Panel", [&](GameObject* g, const std::string&) { blueprint = g; }, "C");
    ASSERT_NE(blueprint, nullptr);
    EXPECT_EQ(blueprint->name(), "Panel");
    EXPECT_TRUE(rm_->list.back().holders.empty());
}

TEST_F(ResourcesManagerTest, ReleaseRequesterDropsEntriesNobodyHolds) {
    ASSERT_NO_FATAL_FAILURE(Content());
    ASSERT_NE(rm_->GetSprite("game/pics", "coin", "A"), nullptr);
    // GetSprite opens the bundle for "A" but makes no cache entry, so the entries are added by
    // hand. A null asset will do, since only names and holders matter here.
    rm_->AddCatch("game/pics", "coin", "A", nullptr);
    // The list is now coin held by A and B, gem held by A, and rules held by nobody.
    rm_->list[0].AddHolder("B");
    rm_->AddCatch("game/pics", "gem", "A", nullptr);
    rm_->list.emplace_back("game/ui", "rules", nullptr);  // already held by nobody

    // An empty name removes no holder, but entries without holders go.
    rm_->ReleaseRequester("");
    // Only rules went. The bundle stays open because its requester is "A", not the empty name.
    ASSERT_EQ(rm_->list.size(), 2u);
    EXPECT_TRUE(IsOpen("game/pics"));

    // Works on both lists: gem loses its last holder and is dropped, coin stays for B, and the
    // bundle loses its only requester. The remaining cache entry does not keep the bundle open.
    rm_->ReleaseRequester("A");
    ASSERT_EQ(rm_->list.size(), 1u);
    EXPECT_EQ(rm_->list[0].assetName, "coin");
    EXPECT_EQ(rm_->list[0].holders, Strings{"B"});
    EXPECT_FALSE(IsOpen("game/pics")) << "the bundle goes with its last requester";
}

TEST_F(ResourcesManagerTest, DirectGettersUseTheOpenBundleOrASynchronousOpen) {
    ASSERT_NO_FATAL_FAILURE(Content());
    // These getters return the asset directly, which needs a bundle that is open or can be opened
    // at once.
    EXPECT_NE(rm_->GetText("game/ui", "rules", "A"), nullptr);
    EXPECT_NE(rm_->GetSceneObject("game/ui", "Panel", "A"), nullptr);
    EXPECT_NE(rm_->GetRawImageSync("game/pics", "coin", "A"), nullptr) << "a sprite serves a texture request";
    Unlist("game/pics");
    // Both steps are needed: an open bundle would go on answering without its record, and a listed
    // one would simply be opened again.
    AssetBundleMgr::ReleaseRequester("A");
    EXPECT_EQ(rm_->GetSprite("game/pics", "coin", "A"), nullptr) << "no asynchronous fallback";
    // Neither the successful getters nor the failed one leave an entry in the cache.
    EXPECT_TRUE(rm_->list.empty());
}

TEST_F(ResourcesManagerTest, RemoteFallbackStoresTheBundleAndRecordsIt) {
    struct Case {
        const char* what;
        bool corruptLocalCopy;  // else the bundle was never installed
    };
    ASSERT_NO_FATAL_FAILURE(Content());
    FaultServer server;
    // Publishing reads the built package, so it has to follow Content.
    ASSERT_NO_FATAL_FAILURE(Publish(server.Root(), server.BaseUrl()));
    for (const Case& c : {Case{"not installed", false}, Case{"installed copy is corrupt", true}}) {
        SCOPED_TRACE(c.what);
        // The first round leaves the bundle open and the texture cached for "A". Either would
        // answer the second round without touching the damaged file, so both are released.
        AssetBundleMgr::ReleaseRequester("A");
        rm_->ReleaseRequester("A");
        // The order of the cases matters: the damaged copy replaces the file that the first round
        // downloaded and recorded, so the bundle is still listed and only its content is wrong.
        if (c.corruptLocalCopy)
            WriteFile(persistent() / "game/pics", "damaged on disk");
        else
            Uninstall("game/pics");

        Answers answers;
        rm_->GetRawImageSync("game/pics", "gem", answers.For<Texture2D>(), "A");
        ASSERT_TRUE(FramesUntil([&] { return !answers.names.empty(); }));
        EXPECT_EQ(answers.null, 0);
        // The stored file equals the built one byte for byte, so the damaged copy has been
        // replaced and not merely bypassed.
        EXPECT_EQ(ReadFile(persistent() / "game/pics"), ReadFile(built_ / "game/pics"));
        // With false the lookup goes to the local manifest, which now has the record that
        // Uninstall removed in the first round.
        EXPECT_NE(UpdateManager::Instance()->GetFileInfo("game/pics", false), nullptr);
        EXPECT_EQ(Requesters("game/pics"), Strings{"A"});
        EXPECT_EQ(rm_->list.size(), 1u);
    }
}

TEST_F(ResourcesManagerTest, DownloadedBytesThatDoNotMatchTheRecordAreNotStored) {
    ASSERT_NO_FATAL_FAILURE(Content());
    FaultServer server;
    ASSERT_NO_FATAL_FAILURE(Publish(server.Root(), server.BaseUrl()));
    Uninstall("game/pics");
    std::string url = UpdateManager::Instance()->GetAssetBundleDownloadUrl("game/pics");
    // Faults are set by path, so the server's base is cut off the front of the full download URL.
    server.SetFault(url.substr(server.BaseUrl().size()), Fault::Corrupt());

    Answers answers;
    rm_->GetSpriteSync("game/pics", "coin", answers.For<Sprite>(), "A");
    ASSERT_TRUE(FramesUntil([&] { return !answers.names.empty(); }));
    // A refused download still answers its caller once, with a null asset, instead of leaving it
    // waiting.
    EXPECT_EQ(answers.null, 1);
    EXPECT_FALSE(fs::exists(persistent() / "game/pics"));
    // The remote manifest still lists the bundle; the null result shows that the local one gained
    // no record.
    EXPECT_EQ(UpdateManager::Instance()->GetFileInfo("game/pics", false), nullptr);
    EXPECT_TRUE(AnyLineHas(*log_, "UpdateDownLoadInfo refused game/pics"));
    // The miss is cached like any other answer of the asynchronous path.
    ASSERT_EQ(rm_->list.size(), 1u);
    EXPECT_EQ(rm_->list[0].res, nullptr);
}

// Three situations in which the request can neither use an open bundle nor start a load. Each must
// give exactly one null answer and one log line with its reason.
TEST_F(ResourcesManagerTest, EveryCallbackIsAnsweredWhenNoLoadCanStart) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* reason;
    };
    // The arrangements are only stored here. They run inside the loop, after the content is
    // installed and the manager has been reset.
    const Case cases[] = {
        {"the bundle is open without the asset",
         [] { AssetBundleMgr::LoadAssetBundle("game/ui", "X"); },
         ": the bundle is open without it or already being loaded"},
        {"another request is loading the bundle",
         [this] {
             // Unlisting sends the open for "X" down the asynchronous path, so it is still running
             // when the tested request arrives.
             Unlist("game/ui");
             AssetBundleMgr::LoadAssetBundleSync("game/ui", "X");
         },
         ": the bundle is open without it or already being loaded"},
        {"the remote manifest does not list the bundle",
         [this] {
             // Has to stay the last case: it deletes the bundle's file, which resetting the
             // manager does not bring back.
             Uninstall("game/ui");
             UpdateManager::Instance()->remoteVersionInfo = std::make_shared<VersionInfo>();
         },
         ": the remote manifest does not list the bundle"},
    };
    ASSERT_NO_FATAL_FAILURE(Content());
    FaultServer server;
    ASSERT_NO_FATAL_FAILURE(Publish(server.Root(), server.BaseUrl()));
    // Kept so that every round starts with the published manifest, whatever an arrangement puts in
    // its place.
    auto remote = UpdateManager::Instance()->remoteVersionInfo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetBundleMgr::Reset();
        ASSERT_TRUE(AssetBundleMgr::Initialize());
        UpdateManager::Instance()->remoteVersionInfo = remote;
        c.arrange();
        // Cleared after the arrangement, so that only lines caused by the tested request are
        // counted.
        log_->Clear();
        Answers answers;
        rm_->GetTextSync("game/ui", "missing", answers.For<TextAsset>(), "A");
        // The result is not asserted because the checks below decide. The two further frames give
        // a duplicate answer the chance to show up.
        FramesUntil([&] { return AssetBundleMgr::InProgressOperations().empty(); });
        Frames(2);
        EXPECT_EQ(answers.names, Strings{"missing"});
        EXPECT_EQ(answers.null, 1);
        EXPECT_EQ(log_->Count(std::string("ResourcesManager: cannot load asset missing of bundle game/ui") + c.reason), 1u);
    }
}

TEST_F(ResourcesManagerTest, TwoSceneLoadsBeforeTheFirstLandsAnswerOnlyTheSecond) {
    Bundle("scenes/hall");
    Asset("scenes/hall", "Hall.scene.json", R"({"format":1,"roots":[{"name":"HallRoot"}]})");
    Bundle("scenes/room");
    Asset("scenes/room", "Room.scene.json", R"({"format":1,"roots":[{"name":"RoomRoot"}]})");
    ASSERT_NO_FATAL_FAILURE(Install());
    // A scene load that replaces the current scene would destroy the launcher object too, and
    // without its tick the bundle manager would stop advancing.
    Engine::Object::DontDestroyOnLoad(ticker_->gameObject());
    Strings calls;
    // No frame passes between the two requests, so the second callback takes the place of the
    // first before any scene has loaded.
    rm_->LoadScene("scenes/hall", "Hall", 1, [&] { calls.push_back("hall"); }, "A");
    rm_->LoadScene("scenes/room", "Room", 0, [&] { calls.push_back("room"); }, "A");
    // Either scene ends the wait; the frames after it let the other one land, so a wrong "hall"
    // call would be seen.
    ASSERT_TRUE(FramesUntil([&] {
        return Engine::SceneManager::GetSceneByName("Hall") || Engine::SceneManager::GetSceneByName("Room");
    }));
    Frames(5);
    EXPECT_EQ(calls, Strings{"room"});
    EXPECT_NE(Engine::SceneManager::GetSceneByName("Room"), nullptr);
    EXPECT_EQ(Requesters("scenes/room"), Strings{"A"});

    // The callback was consumed: a later scene load answers nobody.
    Engine::SceneManager::LoadSceneAsync("Hall", Engine::LoadSceneMode::Additive);
    Frames(2);
    EXPECT_EQ(calls, Strings{"room"});
    // The manager listens to this event only while a callback is waiting; nothing may remain
    // subscribed afterwards.
    EXPECT_EQ(Engine::SceneManager::sceneLoaded().Count(), 0u);

    rm_->UnloadScene("Room");
    Frames(1);
    EXPECT_EQ(Engine::SceneManager::GetSceneByName("Room"), nullptr);
}

TEST_F(ResourcesManagerTest, RestReportsHoldersStillInTheCache) {
    // No content is installed, since reporting needs only the holder names. One entry with two
    // holders must give two error lines, one for each name.
    rm_->AddCatch("b", "x", "A", nullptr);
    rm_->list[0].AddHolder("B");
    rm_->AddCatchImage("head.png", Texture2D::Create());
    rm_->Rest();
    EXPECT_EQ(log_->Texts(Engine::LogLevel::Error), (Strings{"注意这里A没释放", "注意这里B没释放"}));
    EXPECT_EQ(rm_->list.size(), 1u) << "the cache itself is kept";
    EXPECT_TRUE(rm_->catchImage.empty());
}

TEST_F(ResourcesManagerTest, Utilities) {
    // A tick is 100 nanoseconds, so 10,000,000 ticks past the epoch are one second, and the result
    // of 1000 is in milliseconds.
    rm_->utcNowTicks = [] { return ResourcesManager::kUnixEpochTicks + 10'000'000; };
    EXPECT_EQ(rm_->GetMillonTicks(), 1000);
    // Without the hook the real clock is read; the bound only shows that the value is a current
    // time in milliseconds.
    rm_->utcNowTicks = nullptr;
    EXPECT_GT(rm_->GetMillonTicks(), 1'600'000'000'000LL);

    WriteFile(root_ / "package/notes.txt", "from the package");
    // One function reads both file paths and URLs and returns the text directly, with no frame
    // stepped. A missing source gives no value, which differs from an empty text.
    EXPECT_EQ(rm_->GetStreamingPathStr((root_ / "package/notes.txt").string()), "from the package");
    EXPECT_EQ(rm_->GetStreamingPathStr((root_ / "package/absent.txt").string()), std::nullopt);
    FaultServer server;
    server.WriteFile("remote.txt", "over http");
    EXPECT_EQ(rm_->GetStreamingPathStr(server.Url("/remote.txt")), "over http");
    EXPECT_EQ(rm_->GetStreamingPathStr(server.Url("/absent.txt")), std::nullopt);

    // Lua modules are the Lua host's business: the calls reach the hooks it registers, and
    // without a host they only say so.
    std::vector<std::string> calls;
    // The hooks are static and capture a local vector by reference, so they have to be cleared
    // before this test returns; the last check then uses the cleared state.
    ResourcesManager::luaModuleLoader = [&](const std::string& m) { calls.push_back("load " + m); };
    ResourcesManager::luaModuleUnloader = [&](const std::string& m) { calls.push_back("unload " + m); };
    rm_->LoadLuaModule("Game_Absent");
    rm_->UnLoadLuaModule("Game_Absent");
    EXPECT_EQ(calls, (std::vector<std::string>{"load Game_Absent", "unload Game_Absent"}));
    ResourcesManager::luaModuleLoader = nullptr;
    ResourcesManager::luaModuleUnloader = nullptr;
    rm_->LoadLuaModule("Game_Absent");
    EXPECT_TRUE(log_->Contains("ResourcesManager.LoadLuaModule: no Lua host (Game_Absent)"));
}

// --- pictures by URL ---

class ResourcesManagerPictures : public ResourcesManagerTest {
protected:
    // 3 wide and 5 high: unequal sides, so that a swapped width and height would be noticed.
    std::string png_ = Text(MakePng(3, 5, 1, 2, 3));
    FaultServer server_;
};

TEST_F(ResourcesManagerPictures, PictureOnDiskIsAnsweredWithoutARequest) {
    WriteFile(persistent() / "heads/7.png", png_);
    // Remembered to show that answering from disk does not write the file again.
    auto before = fs::last_write_time(persistent() / "heads/7.png");
    std::shared_ptr<Texture2D> got;
    rm_->LoadImageFromLocalOrURL("heads/7.png", server_.Url("/7.png"), [&](const auto& t) { got = t; });
    // Checked before any frame: the picture on disk is decoded and handed over inside the call.
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->width(), 3);
    EXPECT_EQ(rm_->catchImage.at("heads/7.png"), got);
    Frames(3);
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(fs::last_write_time(persistent() / "heads/7.png"), before);
}

TEST_F(ResourcesManagerPictures, DisplayLoadFetchesOnceThenAnswersFromTheCache) {
    server_.WriteFile("p/head.png", png_);
    int first = 0, second = 0, third = 0;
    rm_->LoadImageFromLocalOrURL("head.png", server_.Url("/p/head.png"), [&](const auto&) { ++first; });
    // Made before any frame, while the first request for this name is still loading. It starts no
    // second download.
    rm_->LoadImageFromLocalOrURL("head.png", server_.Url("/p/head.png"), [&](const auto&) { ++second; });
    ASSERT_TRUE(FramesUntil([&] { return first > 0; }));
    Frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "a request made while the same picture loads is never answered";
    EXPECT_EQ(ReadFile(persistent() / "head.png"), png_);
    EXPECT_EQ(server_.RequestsFor("/p/head.png").size(), 1u);
    ASSERT_TRUE(rm_->LoadImageDict.count("head.png"));
    // The loader's object is named after the picture and placed under the manager, which is how
    // its child count can stand for the number of loaders.
    EXPECT_EQ(rm_->LoadImageDict.at("head.png")->gameObject()->name(), "head.png");
    EXPECT_EQ(rm_->LoadImageDict.at("head.png")->transform()->parent(), rm_->transform());

    // With the file gone, an immediate answer can only come from the decoded picture in memory.
    fs::remove(persistent() / "head.png");
    rm_->LoadImageFromLocalOrURL("head.png", server_.Url("/p/head.png"), [&](const auto&) { ++third; });
    EXPECT_EQ(third, 1) << "answered from the decoded pictures";

    rm_->ClearLoadImage();
    // The loader objects leave the hierarchy with the next frame, so the child count is checked
    // after it.
    Frames(1);
    EXPECT_TRUE(rm_->LoadImageDict.empty());
    EXPECT_TRUE(rm_->catchImage.empty());
    EXPECT_EQ(rm_->transform()->childCount(), 0);
}

TEST_F(ResourcesManagerPictures, PrefetchLandsInTheFileCacheAndRetiresItsLoader) {
    server_.WriteFile("p/a.png", png_);
    // The delay holds the answer back, so the loader is still at work while its count is checked.
    server_.SetFault("/p/a.png", Fault::Delay(0.2));
    rm_->LoadImageOnly("a.png", server_.Url("/p/a.png"));
    rm_->LoadImageOnly("a.png", server_.Url("/p/a.png"));
    EXPECT_EQ(rm_->transform()->childCount(), 1) << "one loader per picture";
    // The entry leaves the dictionary first; one more frame is stepped before the loader's object
    // is expected to be gone.
    ASSERT_TRUE(FramesUntil([&] { return rm_->onlyLoadImageDict.empty(); }));
    Frames(1);
    EXPECT_EQ(rm_->transform()->childCount(), 0);
    EXPECT_EQ(ReadFile(persistent() / "a.png"), png_);
    // A prefetch has no callback, but it still leaves the decoded picture in the cache as a
    // display load does.
    EXPECT_TRUE(rm_->catchImage.count("a.png"));
    EXPECT_EQ(server_.RequestsFor("/p/a.png").size(), 1u);

    // A picture already on disk is not fetched again.
    rm_->LoadImageOnly("a.png", server_.Url("/p/a.png"));
    EXPECT_TRUE(rm_->onlyLoadImageDict.empty());
    EXPECT_EQ(rm_->transform()->childCount(), 0);
}

TEST_F(ResourcesManagerPictures, NamesOutsideTheWritableDirectoryAreRefused) {
    fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    // By its spelling "linked/in.png" lies inside the writable directory; only following the link
    // shows that it leads outside.
    fs::create_directory_symlink(outside, persistent() / "linked");
    // The server could deliver the picture, so the empty request list at the end proves the
    // refusal comes before any download.
    server_.WriteFile("p.png", png_);
    auto* widget = GameObject::Create("Widget")->AddComponent<Engine::RawImage>();
    // The names stand for a step to the parent, an absolute path, a backslash, an empty name and a
    // linked folder.
    for (const std::string& name : Strings{"../escape.png", (outside / "abs.png").string(), "a\\b.png", "", "linked/in.png"}) {
        SCOPED_TRACE(name);
        log_->Clear();
        int answered = 0;
        rm_->LoadImageFromLocalOrURL(name, server_.Url("/p.png"), [&](const auto&) { ++answered; });
        rm_->LoadImageOnly(name, server_.Url("/p.png"));
        // ShowRawImage returns a task, which does nothing for the widget until it is started.
        rm_->StartTask(rm_->ShowRawImage(widget, name, false));
        Frames(3);
        EXPECT_EQ(answered, 0);
        EXPECT_EQ(AnyLineHas(*log_, "refused picture name"), true);
        // Three calls were made with the name, and each logs its own error.
        EXPECT_EQ(log_->Texts(Engine::LogLevel::Error).size(), 3u);
    }
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(widget->texture, nullptr);
}

TEST_F(ResourcesManagerPictures, ShowRawImageFromTheWritableOrThePackageDirectory) {
    auto* widget = GameObject::Create("Logo")->AddComponent<Engine::RawImage>();
    // Starts inactive, so that the check below can tell that showing a picture switches the widget
    // on.
    widget->gameObject()->SetActive(false);
    auto show = [&](const std::string& name) {
        // With true as the last argument the widget also takes the picture's size, here (3,5).
        rm_->StartTask(rm_->ShowRawImage(widget, name, true));
        Frames(2);
    };

    // Only in the package: shown, and kept in the writable directory.
    WriteFile(root_ / "package/ui/logo.png", png_);
    show("ui/logo.png");
    ASSERT_NE(widget->texture, nullptr);
    EXPECT_TRUE(widget->gameObject()->activeSelf());
    EXPECT_EQ(widget->rectTransform()->sizeDelta(), Engine::Vector2(3, 5));
    EXPECT_EQ(ReadFile(persistent() / "ui/logo.png"), png_);

    // The writable copy wins over the package.
    WriteFile(persistent() / "ui/logo.png", Text(MakePng(6, 2, 0, 0, 0)));
    show("ui/logo.png");
    EXPECT_EQ(widget->texture->width(), 6);

    // Failures leave the widget as it was.
    auto shown = widget->texture;
    log_->Clear();
    show("ui/absent.png");
    WriteFile(root_ / "package/ui/bad.png", "not a picture");
    show("ui/bad.png");
    EXPECT_EQ(widget->texture, shown);
    auto errors = log_->Texts(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // The reported path is the one in the package directory, the second of the two places
    // searched.
    EXPECT_NE(errors[0].find((root_ / "package/ui/absent.png").string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("is not a picture"), std::string::npos) << errors[1];
    // The package file is copied only once it has decoded; a broken copy in the writable directory
    // would win over the package on later calls.
    EXPECT_FALSE(fs::exists(persistent() / "ui/bad.png"));
}

}  // namespace
}  // namespace Tovela
