/*
 * Builds small sets of bundles and checks which ones AssetBundleMgr opens, which requesters it
 * lists for each, and what it unloads. Bundle and Asset describe the content and Install puts it
 * in place, after which the manager can load it. LoadAssetBundle and GetAsset take effect within
 * the call; LoadAssetBundleSync, despite its name, returns an operation that finishes when Frames
 * advances the engine. The manager's state is static, so tests reach it through the class and not
 * through an object.
 */
#include <gtest/gtest.h>

#include "platform/bundle/BundleGraph.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/bundle/TextAsset.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "resources/AssetBundleLoadAssetOperation.h"
#include "resources/AssetBundleMgrMonitor.h"
#include "resources/RemoteAssetBundleLoadOperation.h"
#include "resources/ResourcesFixture.h"
#include "support/FaultServer.h"

namespace Tovela {
namespace {

using Tovela::Test::AnyLineHas;
using Tovela::Test::MakePng;
using Tovela::Test::ReadFile;
using Tovela::Test::Text;
using Tovela::Test::WriteFile;

using Engine::TextAsset;
using Strings = std::vector<std::string>;

// Lobby gives the tests a common set: one dependency shared by two bundles, and one bundle that
// stands alone.
class AssetBundleMgrTest : public Test::ResourcesTest {
protected:
    // lobby/ui -> lobby/common; game_keno/atalas -> lobby/common; game_keno/music alone.
    void Lobby() {
        Bundle("lobby/common");
        Asset("lobby/common", "greeting.txt", "hello");
        Bundle("lobby/ui", {"lobby/common"});
        Asset("lobby/ui", "title.txt", "Lobby");
        // A second asset, so that a listing of the bundle's contents has an order to check.
        Asset("lobby/ui", "rules.txt", "none");
        Bundle("game_keno/atalas", {"lobby/common"});
        Asset("game_keno/atalas", "ball.txt", "7");
        Bundle("game_keno/music");
        Asset("game_keno/music", "theme.txt", "la");
        Install();
    }
};

TEST_F(AssetBundleMgrTest, OpenRegistersTheBundleAndItsDependenciesUnderTheRequester) {
    // A fatal failure inside a helper ends only the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(Lobby());
    Engine::AssetBundle* ui = AssetBundleMgr::LoadAssetBundle("lobby/ui", "A");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(Requesters("lobby/ui"), Strings{"A"});
    // The dependency is listed under the same requester as the bundle that pulled it in.
    EXPECT_EQ(Requesters("lobby/common"), Strings{"A"});

    // Opening an open bundle answers none and lists nobody; taking an asset lists the holder.
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundle("lobby/ui", "B"), nullptr);
    // LoadAsset follows LoadAssetBundle here: for an open bundle it answers none and does not list
    // B. GetAsset is the call that does both.
    EXPECT_EQ(AssetBundleMgr::LoadAsset<TextAsset>("lobby/ui", "title", "B"), nullptr);
    EXPECT_EQ(Requesters("lobby/ui"), Strings{"A"});
    TextAsset* title = AssetBundleMgr::GetAsset<TextAsset>("lobby/ui", "title", "B");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Lobby");
    // Answers the same object at once, and B, already a holder, is not listed a second time.
    EXPECT_EQ(AssetBundleMgr::GetAssetAsync<TextAsset>("lobby/ui", "title", "B"), title);
    EXPECT_EQ(Requesters("lobby/ui"), (Strings{"A", "B"}));
    // Taking an asset lists the holder on that bundle alone; dependencies get a requester when a
    // bundle is opened.
    EXPECT_EQ(Requesters("lobby/common"), Strings{"A"});

    // A bundle that is not open yet is opened by GetAsset under the holder.
    TextAsset* theme = AssetBundleMgr::GetAsset<TextAsset>("game_keno/music", "theme", "C");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(Requesters("game_keno/music"), Strings{"C"});
    EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(AssetBundleMgrTest, ReleasingTheFirstRequesterUnloadsASharedDependency) {
    ASSERT_NO_FATAL_FAILURE(Lobby());
    ASSERT_NE(AssetBundleMgr::LoadAssetBundle("lobby/ui", "A"), nullptr);
    TextAsset* greeting = AssetBundleMgr::GetAsset<TextAsset>("lobby/common", "greeting", "A");
    ASSERT_NE(greeting, nullptr);
    // Taken before the release, because the raw pointer must not be used once the bundle has
    // destroyed its assets.
    Engine::Ref<TextAsset> held(greeting);
    ASSERT_NE(AssetBundleMgr::LoadAssetBundle("game_keno/atalas", "B"), nullptr);
    // lobby/common was already open, so opening game_keno/atalas did not add B to it. A stays its
    // only requester, which decides what the release below unloads.
    EXPECT_EQ(Requesters("lobby/common"), Strings{"A"});

    AssetBundleMgr::ReleaseRequester("nobody");
    // An unknown name changes nothing. The three are lobby/common, lobby/ui and game_keno/atalas;
    // the manifest's own bundle is not in this list, though OpenCount includes it.
    EXPECT_EQ(AssetBundleMgr::LoadedAssetBundles().size(), 3u);

    // A was the only name on both lobby bundles, so both go, even though game_keno/atalas depends
    // on lobby/common. Requester lists alone decide this, not the dependencies of bundles still
    // open.
    AssetBundleMgr::ReleaseRequester("A");
    EXPECT_FALSE(IsOpen("lobby/ui"));
    EXPECT_FALSE(IsOpen("lobby/common"));
    EXPECT_TRUE(IsOpen("game_keno/atalas"));
    EXPECT_EQ(held, nullptr) << "assets of an unloaded bundle are destroyed with it";
    // The manifest bundle and game_keno/atalas stay open.
    EXPECT_EQ(OpenCount(), 2u);
}

TEST_F(AssetBundleMgrTest, MissingAssetLogsTheBundleContentsAndStillListsTheHolder) {
    ASSERT_NO_FATAL_FAILURE(Lobby());
    ASSERT_NE(AssetBundleMgr::LoadAssetBundle("lobby/ui", "A"), nullptr);
    EXPECT_EQ(AssetBundleMgr::GetAsset<TextAsset>("lobby/ui", "subtitle", "B"), nullptr);
    // B is listed although it received nothing, so B too has to be released before the bundle can
    // go.
    EXPECT_EQ(Requesters("lobby/ui"), (Strings{"A", "B"}));
    // The contents appear as full asset paths in alphabetical order: rules before title, although
    // title was added first.
    EXPECT_EQ(log_->Texts(Engine::LogLevel::Error),
              Strings{"lobby/ui加载资源subtitle失败  里面的资源有{\nassets/lobby/ui/rules.txt\n"
                      "assets/lobby/ui/title.txt\n}"});
}

TEST_F(AssetBundleMgrTest, SynchronousOpenFailures) {
    Bundle("solo");
    Asset("solo", "a.txt", "a");
    Bundle("parent", {"solo"});
    Asset("parent", "b.txt", "b");
    Bundle("broken");
    Asset("broken", "c.txt", "c");
    ASSERT_NO_FATAL_FAILURE(Install());
    std::string root = persistent().string();

    // Listed but missing: the load-failed line for a bundle without dependencies only.
    std::filesystem::remove(persistent() / "solo");
    std::filesystem::remove(persistent() / "parent");
    log_->Clear();
    // The dependency is tried as well, so the one line logged names solo and not the bundle that
    // was asked for.
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundle("parent", "A"), nullptr);
    EXPECT_EQ(log_->Count("加载报错 assetBundleName = solo   loadPath = " + root + "/solo"), 1u);
    EXPECT_FALSE(AnyLineHas(*log_, "加载报错 assetBundleName = parent"))
        << "a bundle with dependencies fails without the line";

    // Not in the local manifest: none without a line.
    log_->Clear();
    // Takes the bundle out of the local manifest, unlike the removal above, which deleted only the
    // file.
    Uninstall("parent");
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundle("parent", "A"), nullptr);
    EXPECT_TRUE(log_->Lines().empty());

    // A file that is not a bundle: none, and the platform names the file.
    WriteFile(persistent() / "broken", "not a zip archive");
    log_->Clear();
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundle("broken", "A"), nullptr);
    EXPECT_TRUE(log_->Contains("加载报错 assetBundleName = broken   loadPath = " + root + "/broken"));
    // None of the failed opens may leave an entry behind.
    EXPECT_TRUE(AssetBundleMgr::LoadedAssetBundles().empty());
}

TEST_F(AssetBundleMgrTest, WithoutManifestEveryLoadAsksForInitialize) {
    ASSERT_NO_FATAL_FAILURE(Lobby());
    AssetBundleMgr::Reset();  // unloads the manifest's bundle as well
    log_->Clear();
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundle("lobby/ui", "A"), nullptr);
    EXPECT_EQ(AssetBundleMgr::GetAsset<TextAsset>("lobby/ui", "title", "A"), nullptr);
    AssetBundleMgr::LoadDependencies("lobby/ui", "A");
    // One line for each of the three calls above.
    EXPECT_EQ(log_->Count(AssetBundleMgr::kNotInitialized), 3u);
    // The main bundle's own asynchronous open still starts.
    EXPECT_NE(AssetBundleMgr::LoadAssetBundleSync("lobby/ui", "A"), nullptr);
    // Only the bundle itself is loading. Its dependency lobby/common is known from the manifest
    // alone, so it does not start here as it does when a manifest is present.
    EXPECT_EQ(AssetBundleMgr::DownloadingBundles(), Strings{"lobby/ui"});

    std::filesystem::remove(persistent() / "manifest");
    EXPECT_FALSE(AssetBundleMgr::Initialize());
}

TEST_F(AssetBundleMgrTest, ResetReleasesEveryRequesterAndUnloadsAllBundles) {
    ASSERT_NO_FATAL_FAILURE(Lobby());
    ASSERT_NE(AssetBundleMgr::LoadAssetBundle("lobby/ui", "A"), nullptr);
    ASSERT_NE(AssetBundleMgr::GetAsset<TextAsset>("game_keno/music", "theme", "A"), nullptr);
    // Two holders on one bundle: Reset has to unload it without either being released by name.
    ASSERT_NE(AssetBundleMgr::GetAsset<TextAsset>("game_keno/music", "theme", "B"), nullptr);
    AssetBundleMgr::Reset();
    EXPECT_TRUE(AssetBundleMgr::LoadedAssetBundles().empty());
    // Zero means that the manifest's bundle is closed too, which is why loading again needs
    // Initialize first.
    EXPECT_EQ(OpenCount(), 0u);
    EXPECT_EQ(AssetBundleMgr::AssetBundleManifest(), nullptr);

    // A restart initialises again and loads as before.
    ASSERT_TRUE(AssetBundleMgr::Initialize());
    EXPECT_NE(AssetBundleMgr::LoadAssetBundle("lobby/ui", "A"), nullptr);
}

TEST_F(AssetBundleMgrTest, AsynchronousLoadStartsOnlyWhatIsNeitherOpenNorLoading) {
    ASSERT_NO_FATAL_FAILURE(Lobby());
    auto ui = AssetBundleMgr::LoadAssetBundleSync("lobby/ui", "A");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(AssetBundleMgr::DownloadingBundles(), (Strings{"lobby/common", "lobby/ui"}));
    // A bundle that is still loading answers none, and B is not remembered: after the frame its
    // requesters are A alone.
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundleSync("lobby/ui", "B"), nullptr);
    // game_keno/atalas shares lobby/common, which is loading: only the bundle itself starts.
    EXPECT_NE(AssetBundleMgr::LoadAssetBundleSync("game_keno/atalas", "B"), nullptr);
    // lobby/common, lobby/ui and game_keno/atalas, one operation each.
    EXPECT_EQ(AssetBundleMgr::InProgressOperations().size(), 3u);

    // The requests are done in the next frame; one tick retires all three at once.
    Frames(1);
    EXPECT_TRUE(AssetBundleMgr::InProgressOperations().empty());
    EXPECT_TRUE(AssetBundleMgr::DownloadingBundles().empty());
    // B asked for a bundle that needs lobby/common, but A's load had already started it, so only A
    // is listed.
    EXPECT_EQ(Requesters("lobby/common"), Strings{"A"});
    EXPECT_EQ(Requesters("lobby/ui"), Strings{"A"});
    EXPECT_EQ(Requesters("game_keno/atalas"), Strings{"B"});

    // Open bundles start nothing; a missing file ends with no bundle and no line.
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundleSync("lobby/ui", "C"), nullptr);
    std::filesystem::remove(persistent() / "game_keno/music");
    log_->Clear();
    // The bundle is in the manifest, so an operation starts even though its file is gone.
    auto music = AssetBundleMgr::LoadAssetBundleSync("game_keno/music", "C");
    ASSERT_NE(music, nullptr);
    Frames(1);
    EXPECT_TRUE(music->IsDone());
    // Being done does not mean success: a caller has to check assetBundle, since a failed load
    // leaves no other trace.
    EXPECT_EQ(static_cast<AssetBundleLoadAssetOperation&>(*music).assetBundle, nullptr);
    EXPECT_FALSE(IsOpen("game_keno/music"));
    EXPECT_TRUE(AssetBundleMgr::DownloadingBundles().empty());
}

// A frame task awaiting a load wakes in the frame the request is done, after the launcher's
// tick has stored the bundle and registered it.
class AwaitingTask : public Engine::Behaviour {
public:
    // The operation is passed by value, so the coroutine shares ownership while it is suspended.
    // The events vector is only pointed to and must outlive the task.
    Engine::Task Await(AssetBundleMgr::OperationPtr operation, std::vector<std::string>* events) {
        events->push_back("await at frame " + std::to_string(Engine::Time::frameCount()));
        co_await operation;
        auto& load = static_cast<AssetBundleLoadAssetOperation&>(*operation);
        events->push_back("resumed at frame " + std::to_string(Engine::Time::frameCount()) +
                          (load.assetBundle ? " with bundle" : " without bundle") +
                          (AssetBundleMgr::GetLoadedAssetBundle("lobby/ui") ? ", registered" : ", unregistered"));
    }
};

TEST_F(AssetBundleMgrTest, TickRunsBeforeTheTasksThatAwaitItsOperations) {
    ASSERT_NO_FATAL_FAILURE(Lobby());
    std::vector<std::string> events;
    bool seen = false;
    // The hook runs after each tick but records only the first one that finds the bundle open.
    ticker_->afterTick = [&] {
        if (seen || !IsOpen("lobby/ui")) return;
        seen = true;
        events.push_back("ticked at frame " + std::to_string(Engine::Time::frameCount()));
    };
    auto* waiter = Engine::GameObject::Create("Waiter")->AddComponent<AwaitingTask>();
    auto operation = AssetBundleMgr::LoadAssetBundleSync("lobby/ui", "A");
    long long frame = Engine::Time::frameCount();
    // Runs up to the co_await straight away, so the first event carries the current frame.
    waiter->StartTask(waiter->Await(operation, &events));
    Frames(1);
    std::string next = std::to_string(frame + 1);
    // Starting in frame 10, the log reads: await at 10, ticked at 11, resumed at 11. If tasks ran
    // before the tick, the last two would swap or the task would wake a frame later.
    EXPECT_EQ(events, (Strings{"await at frame " + std::to_string(frame), "ticked at frame " + next,
                               "resumed at frame " + next + " with bundle, registered"}));
}

TEST_F(AssetBundleMgrTest, SynchronousOpenDuringAnAsynchronousLoadKeepsTheFirstCopy) {
    ASSERT_NO_FATAL_FAILURE(Lobby());
    auto music = AssetBundleMgr::LoadAssetBundleSync("game_keno/music", "A");
    ASSERT_NE(music, nullptr);
    // Opens the bundle at once while the asynchronous load is still pending, so B's copy is the
    // first one in place.
    TextAsset* theme = AssetBundleMgr::GetAsset<TextAsset>("game_keno/music", "theme", "B");
    ASSERT_NE(theme, nullptr);
    Engine::Ref<TextAsset> held(theme);
    // Counted before the pending load finishes, so an extra copy left open would raise the number.
    size_t openBefore = OpenCount();

    Frames(1);
    // B comes first because its synchronous open registered the bundle; A is added when its load
    // completes and finds it there.
    EXPECT_EQ(Requesters("game_keno/music"), (Strings{"B", "A"}));
    EXPECT_EQ(held, theme) << "the asset handed out from the first copy stays alive";
    EXPECT_EQ(OpenCount(), openBefore) << "the second copy is unloaded";
    EXPECT_TRUE(log_->Contains(
        "AssetBundleMgr: game_keno/music was opened synchronously while it was loading; keeping the first copy"));

    // The bundle now goes when both requesters have let go.
    AssetBundleMgr::ReleaseRequester("B");
    // A's load brought the copy that was dropped, yet A still counts as a holder of the one that
    // was kept.
    EXPECT_TRUE(IsOpen("game_keno/music"));
    AssetBundleMgr::ReleaseRequester("A");
    EXPECT_FALSE(IsOpen("game_keno/music"));
}

// The content build may write bundles that depend on each other in a circle: opening either one
// must end, with both open.
TEST_F(AssetBundleMgrTest, CircularDependenciesEnd) {
    Bundle("ring/a", {"ring/b"});
    Asset("ring/a", "a.txt", "a");
    Bundle("ring/b", {"ring/a"});
    Asset("ring/b", "b.txt", "b");
    ASSERT_NO_FATAL_FAILURE(Install());
    // Makes sure the manifest really records the dependency; without it the test would pass with
    // no circle at all.
    ASSERT_FALSE(AssetBundleMgr::GetDependcies("ring/a").empty());

    EXPECT_NE(AssetBundleMgr::LoadAssetBundle("ring/a", "A"), nullptr);
    EXPECT_TRUE(IsOpen("ring/b"));
    // Releases both bundles, as A was listed on each, so the asynchronous open below starts with
    // neither open.
    AssetBundleMgr::ReleaseRequester("A");

    EXPECT_NE(AssetBundleMgr::LoadAssetBundleSync("ring/b", "B"), nullptr);
    // Each bundle is started once, although each one names the other.
    EXPECT_EQ(AssetBundleMgr::DownloadingBundles(), (Strings{"ring/a", "ring/b"}));
}

TEST_F(AssetBundleMgrTest, RemoteDownloadRetriesOncePerFailureUntilItSucceeds) {
    ASSERT_NO_FATAL_FAILURE(Lobby());
    Tovela::Test::FaultServer server;
    ASSERT_TRUE(server.IsRunning());
    ASSERT_NO_FATAL_FAILURE(Publish(server.Root(), server.BaseUrl()));
    std::string url = UpdateManager::Instance()->GetAssetBundleDownloadUrl("game_keno/music");
    // Faults are set by path, so the server's base address is cut off the front of the download
    // address.
    std::string path = url.substr(server.BaseUrl().size());
    // The first two requests fail and the third gets the file.
    server.SetFault(path, Tovela::Test::Fault::Status(503).Times(2));

    auto operation = AssetBundleMgr::GetRemoteAssetBundle(url, "game_keno/music", "A");
    ASSERT_NE(operation, nullptr);
    // A second request for a bundle that is already downloading answers none.
    EXPECT_EQ(AssetBundleMgr::GetRemoteAssetBundle(url, "game_keno/music", "B"), nullptr);
    auto& download = static_cast<RemoteAssetBundleLoadOperation&>(*operation);

    // The operation counts as done when the first request fails, with no bytes yet.
    ASSERT_TRUE(FramesUntil([&] { return operation->IsDone(); }));
    EXPECT_FALSE(download.bytes.has_value());
    // The end of a download shows when its name leaves this list, not in IsDone, which is already
    // true after the first failure.
    ASSERT_TRUE(FramesUntil([&] { return AssetBundleMgr::DownloadingBundles().empty(); }));
    ASSERT_TRUE(download.bytes.has_value());
    EXPECT_EQ(Text(*download.bytes), ReadFile(built_ / "game_keno/music"));
    // Two failed requests and one that succeeds make three.
    EXPECT_EQ(server.RequestsFor(path).size(), 3u) << "one retry per failed request";
    EXPECT_EQ(download.requestCount(), 3);
    // A download never registers the bundle; the caller stores and opens it.
    EXPECT_FALSE(IsOpen("game_keno/music"));
    EXPECT_TRUE(AssetBundleMgr::InProgressOperations().empty());
}

TEST_F(AssetBundleMgrTest, MonitorShowsHoldersBothWays) {
    ASSERT_NO_FATAL_FAILURE(Lobby());
    ASSERT_NE(AssetBundleMgr::LoadAssetBundle("lobby/ui", "A"), nullptr);
    ASSERT_NE(AssetBundleMgr::GetAsset<TextAsset>("game_keno/music", "theme", "B"), nullptr);
    ASSERT_NE(AssetBundleMgr::GetAsset<TextAsset>("lobby/ui", "title", "B"), nullptr);
    auto* monitor = Engine::GameObject::Create("Monitor")->AddComponent<AssetBundleMgrMonitor>();
    monitor->Statistics();
    monitor->Statistics();  // a second pass starts over

    // Entries follow the order of opening, with a dependency before the bundle that needs it:
    // lobby/common, lobby/ui, then game_keno/music. Appending on the second pass would give six.
    ASSERT_EQ(monitor->list.size(), 3u);
    EXPECT_EQ(monitor->list[0].abName, "lobby/common");
    EXPECT_EQ(monitor->list[1].abName, "lobby/ui");
    EXPECT_EQ(*monitor->list[1].holderNames, (Strings{"A", "B"}));
    EXPECT_EQ(monitor->list[2].abName, "game_keno/music");
    // The same data turned round, with one entry per holder and the bundles it holds.
    ASSERT_EQ(monitor->reflectionList.size(), 2u);
    EXPECT_EQ(monitor->reflectionList[0].holderName, "A");
    EXPECT_EQ(*monitor->reflectionList[0].abNames, (Strings{"lobby/common", "lobby/ui"}));
    EXPECT_EQ(monitor->reflectionList[1].holderName, "B");
    // Follows the order of the bundle list, not the order in which B took them: B asked for
    // game_keno/music first.
    EXPECT_EQ(*monitor->reflectionList[1].abNames, (Strings{"lobby/ui", "game_keno/music"}));

    // The holder lists are the manager's own, so they follow later changes.
    ASSERT_NE(AssetBundleMgr::GetAsset<TextAsset>("lobby/ui", "title", "C"), nullptr);
    EXPECT_EQ(*monitor->list[1].holderNames, (Strings{"A", "B", "C"}));
}

}  // namespace
}  // namespace Tovela
