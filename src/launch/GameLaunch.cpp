/*
 * Carries the application from its first frame to running scripts, as a chain of coroutines and
 * callbacks. The chain opens a loading screen, reads the configuration, copies the packaged files
 * to the writable directory when needed, checks for an update and applies it, then starts the
 * script host. Each stage starts the next one itself, so a stage that returns early must have
 * handed on or the boot rests there. Failed checks and updates lead back to the update check by
 * way of a retry panel. The loading screen is shared by nearly all stages but may be absent, so
 * its users test it for null.
 */
#include "launch/GameLaunch.h"

#include <charconv>
#include <filesystem>
#include <unordered_set>

#include "launch/BuildConfig.h"
#include "launch/ContentRollback.h"
#include "launch/CopyTask.h"
#include "launch/GloablVersionTool.h"
#include "launch/InitDownLoadGame.h"
#include "launch/PathAndName.h"
#include "launch/ScriptHost.h"
#include "launch/UIInitLoading.h"
#include "launch/UpdateManager.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/web/WebRequest.h"
#include "resources/AssetBundleMgr.h"
#include "util/AtomicFile.h"

using Engine::Log;
namespace fs = std::filesystem;

namespace Tovela {

namespace {

UIInitLoading* Loading(const Engine::Ref<UIInitLoading>& ref) { return ref.Get(); }

// Accepts null, so callers can pass the result of Loading() unchecked.
void ShowLoadingObject(UIInitLoading* ui, bool show) {
    if (ui) ui->gameObject()->SetActive(show);
}

// Gives the shortest text that reads back as the same float, without padding zeros: 1536 bytes
// divided by 1024 logs as "1.5", where std::to_string would give "1.500000". Large round values
// may come out in exponent form, such as "1e+06".
std::string FloatText(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

}  // namespace

void GameLaunch::Start() { StartTask(LaunchStart()); }

// Runs the same full chain as Start, including a new loading screen. Restar is the lighter way
// back in: it keeps the screen and begins at InitGameSycn.
void GameLaunch::StartGame() { StartTask(LaunchStart()); }

void GameLaunch::Update() { AssetBundleMgr::Tick(); }

Engine::Task GameLaunch::LaunchStart() {
    // One name serves several purposes: the bundle's file name in the writable and the packaged
    // directory, the name of the template inside the bundle, and the file that the first-start
    // copy must not write in place. Changing it means changing the packaged content too.
    if (uiloadingPath.empty()) uiloadingPath = "uiinit";
    Engine::Screen::SetOrientation(Engine::ScreenOrientation::Portrait);
    Engine::Screen::SetAutorotateToPortrait(false);
    Engine::Screen::SetAutorotateToPortraitUpsideDown(false);
    Engine::Screen::SetAutorotateToLandscapeRight(true);
    Engine::Screen::SetAutorotateToLandscapeLeft(true);
    if (auto* s = scaler.Get()) {
        s->SetScreenMatchMode(Engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
        s->SetMatchWidthOrHeight(0);
    }
    Engine::Screen::SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
    Engine::Application::SetTargetFrameRate(60);
    // The callbacks given to UpdateManager capture `this`, so the object has to survive scene
    // changes while they are pending.
    Engine::Object::DontDestroyOnLoad(gameObject());
    // Started as a task of its own and not awaited: LaunchStart ends a frame later, however long
    // the loading screen takes.
    StartTask(InitLoading());
    co_await Engine::NextFrame();
}

Engine::Task GameLaunch::InitLoading() {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) co_return;
    const std::string localPath = Engine::Application::persistentDataPath() + "/" + uiloadingPath;
    Engine::AssetBundle* bundle = nullptr;
    bool fromFile = false;
    std::error_code ec;
    // With the error code overload a failed lookup does not throw; it counts as "no installed
    // copy" and the packaged bundle is used.
    if (fs::exists(localPath, ec)) {
        bundle = Engine::AssetBundle::LoadFromFile(localPath);
        fromFile = bundle != nullptr;
        // A damaged installed copy must not brick the boot: the packaged one still serves.
        if (!bundle) Log::Error(uiloadingPath + ": the installed bundle cannot be opened, using the packaged one");
    }
    if (!bundle) {
        // Read through a request because the package need not be a plain folder; the first-start
        // copy makes the same distinction.
        auto request = Engine::WebRequest::Get(Engine::Application::streamingAssetsPath() + "/" + uiloadingPath);
        co_await request->SendWebRequest();
        if (request->isNetworkError() || request->isHttpError()) {
            Log::Error(uiloadingPath);
            co_return;
        }
        bundle = Engine::AssetBundle::LoadFromMemory(request->TakeData());
        if (!bundle) {
            Log::Error(uiloadingPath + ": the packaged bundle cannot be opened");
            co_return;
        }
    }
    auto* prefab = bundle->LoadAsset<Engine::GameObject>(uiloadingPath);
    Engine::GameObject* screen = prefab ? Engine::Object::Instantiate(prefab) : nullptr;
    UIInitLoading* ui = screen ? screen->GetComponent<UIInitLoading>() : nullptr;
    if (!ui) {
        Log::Error(uiloadingPath + ": the bundle holds no loading screen template named " + uiloadingPath);
        // A bundle without a usable template leaves nothing behind: the instance, if one was made,
        // is destroyed and the bundle closed before returning.
        if (screen) Engine::Object::Destroy(screen);
        bundle->Unload(false);
        co_return;
    }
    // From here on the other stages find the screen through Loading().
    uiLoading = ui;
    std::string name = screen->name();
    // Instances carry a "(Clone)" suffix of seven characters. The loop removes every occurrence,
    // so "uiinit(Clone)" becomes "uiinit".
    for (size_t at; (at = name.find("(Clone)")) != std::string::npos;) name.erase(at, 7);
    screen->SetName(name);

    // The parent is set before the local position and scale, since those are relative to it.
    if (auto* s = scaler.Get()) screen->transform()->SetParent(s->gameObject()->transform(), false);
    screen->transform()->SetLocalPosition(Engine::Vector3::zero());
    screen->transform()->SetLocalScale(Engine::Vector3::one());
    // Anchors at opposite corners with zero offsets make the screen fill its parent at any
    // resolution. The anchors go first because the offsets are measured from them.
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(screen->transform())) {
        rect->SetAnchorMax({1, 1});
        rect->SetAnchorMin({0, 0});
        rect->SetAnchoredPosition({0, 0});
        rect->SetOffsetMax({0, 0});
        rect->SetOffsetMin({0, 0});
        rect->SetLocalScale(Engine::Vector3::one());
    }
    // False keeps the objects already loaded from the bundle, which the screen just created still
    // uses.
    bundle->Unload(false);

    // The rest of the boot hangs on this callback: InitGame runs only once LoadConfig calls it.
    StartTask(UpdateManager::Instance()->LoadConfig([this] { InitGame(); }));
    // This is the only wait on the path that opened an installed bundle; the other path has
    // already waited for its request.
    if (fromFile) co_await Engine::NextFrame();
}

void GameLaunch::InitGame() { StartTask(InitGameSycn()); }

// Entered after the configuration is read, and again from Restar. The order matters: rollback may
// remove content, the copy may put shipped content back, and only then is the update check made
// against what is installed.
Engine::Task GameLaunch::InitGameSycn() {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) {
        Log::Info("SimulateAssetBundleInEditor not use update");
        StartTask(StarGame());
        co_await Engine::NextFrame();
        co_return;
    }
    // Downloaded content that keeps failing to start goes; the check below then copies the
    // shipped content back. The configuration read at the start of this boot came with the
    // removed content (its servers, its channel, its switches): the shipped one is read in its
    // place before the copy and the update check use it.
    if (ContentRollback::RollBackIfFailing()) co_await UpdateManager::Instance()->LoadConfig(nullptr, false);
    if (GloablVersionTool::NeedCopy()) {
        if (auto* ui = Loading(uiLoading)) {
            ShowLoadingObject(ui, true);
            ui->SetSliderActive(true);
            ui->UpdateProgress(1.f, 100.f);
            ui->SetStatus("init");
        }
        // Awaited, so the update check never runs beside the copy. A copy that gives up early does
        // not stop the boot; control still reaches StartUpdate.
        co_await InitFirstStartGameData();
    }
    AssetBundleMgr::LoadABPath = Engine::Application::persistentDataPath();
    if (auto* ui = Loading(uiLoading)) ui->SetSliderActive(false);
    StartUpdate();
}

// Also the entry point of every retry, so a retry repeats the whole check and not just the failed
// download.
void GameLaunch::StartUpdate() {
    if (auto* ui = Loading(uiLoading)) {
        ui->ShowWaiting();
        ui->CheckUpdate("");
    }
    UpdateManager::Instance()->StartCheckUpdate(
        [this](bool needUpdate, const std::string& version, uint64_t size, EUpdateError error) {
            StartCheckUpdateCallBack(needUpdate, version, size, error);
        });
}

// An error goes to the retry panel, no update goes straight to StarGame, and otherwise the
// download starts and ends in OnUpdateEnd or OnUpdateError. The error is tested first, so
// `needUpdate` counts only when the check succeeded.
void GameLaunch::StartCheckUpdateCallBack(bool needUpdate, const std::string& /*version*/, uint64_t size,
                                          EUpdateError eError) {
    if (eError != EUpdateError::None) {
        ShowRetryPanel();
        return;
    }
    if (!needUpdate) {
        Log::Info("no need update");
        StartTask(StarGame());
        return;
    }
    ShowLoadingObject(Loading(uiLoading), true);
    auto* manager = UpdateManager::Instance();
    if (manager->openLog) Log::Info("need update size =" + FloatText(static_cast<float>(size) / 1024) + "K");
    manager->StartUpdate([this](uint64_t cur, uint64_t max) { UpdateProgress(cur, max); }, [this] { OnUpdateEnd(); },
                         [this](EUpdateError e) { OnUpdateError(e); });
}

void GameLaunch::UpdateProgress(uint64_t curValue, uint64_t maxValue) {
    if (auto* ui = Loading(uiLoading)) ui->UpdateProgress(curValue, maxValue);
}

void GameLaunch::OnUpdateError(EUpdateError /*updateError*/) {
    Log::Error("这里报错了");
    // An update that does not fit the free space has a text of its own (the error code stays
    // one the scripts know).
    auto* driver = UpdateManager::Instance()->initDownLoadGame.Get();
    // The pointer refers to the driver's own record. Without a driver or a shortfall it is null
    // and the panel shows the network error text.
    ShowRetryPanel(driver && driver->spaceShortfall ? &*driver->spaceShortfall : nullptr);
}

// `shortfall` may be null and is read only during the call; the retry callback does not capture
// it, so it need not outlive the call.
void GameLaunch::ShowRetryPanel(const SpaceShortfall* shortfall) {
    auto* ui = Loading(uiLoading);
    if (!ui) {
        // No panel to confirm: retry on our own, as a confirm would.
        StartTask(RetryAfterASecond());
        return;
    }
    // The player may confirm much later, so the callback holds a Ref and does nothing if this
    // object has gone by then.
    Engine::Ref<GameLaunch> self(this);
    auto retry = [self] {
        if (auto* launch = self.Get()) launch->StartTask(launch->RetryAfterASecond());
    };
    if (shortfall) {
        // For example, 104857600 bytes needed and 52428800 free read "Not enough free space: 100.0
        // MB needed, 50.0 MB free" in English.
        ui->ShowError(shortfall->Text(static_cast<Language>(ui->languangeId)), std::move(retry));
    } else {
        ui->UpdateError(EUpdateError::NetError, std::move(retry));
    }
}

// The pause also paces the case without a panel, where a lasting failure would otherwise repeat
// the check without a break.
Engine::Task GameLaunch::RetryAfterASecond() {
    co_await Engine::WaitForSeconds(1);
    StartUpdate();
}

void GameLaunch::OnUpdateEnd() {
    if (auto* ui = Loading(uiLoading)) ui->SetSliderActive(false);
    if (UpdateManager::Instance()->openLog) Log::Info("更新完毕，再次检查热更");
    StartTask(StarGame());
}

// Both the update path and the path without one end here. The bundle manager is initialized, and a
// frame passes, before any script starts. The result of the script start goes to ContentRollback,
// which InitGameSycn consults on its next run; without a script host nothing is reported.
Engine::Task GameLaunch::StarGame() {
    Log::Info("StarGame");
    if (auto* ui = Loading(uiLoading)) ui->HideWaiting();
    UpdateManager::Instance()->EnterGame();
    AssetBundleMgr::Initialize();
    co_await Engine::NextFrame();
    if (auto* host = ScriptHost::Current()) {
        ContentRollback::StartEnded(host->StartGame());
    } else {
        Log::Error("StarGame: no script host, the content's scripts are not started");
    }
    co_await Engine::NextFrame();
}

// Undoes StarGame in reverse, scripts before bundles, then rejoins the chain at InitGameSycn with
// the existing loading screen.
Engine::Task GameLaunch::Restar() {
    ShowLoadingObject(Loading(uiLoading), true);
    if (auto* host = ScriptHost::Current()) host->Reset();
    AssetBundleMgr::Reset();
    StartTask(InitGameSycn());
    co_await Engine::NextFrame();
}

// Without a loading screen the call does nothing and neither callback is run.
void GameLaunch::UpdateAppVersion(const AppVersionConfig& config, std::function<void()> confirmCallBack,
                                  std::function<void()> cancelCallBack) {
    if (auto* ui = Loading(uiLoading)) ui->UpdateAppVersion(config, std::move(confirmCallBack), std::move(cancelCallBack));
}

// Copies the files listed in the package to the writable directory. The installed manifest first
// gives up every listed file, then the files are copied, then the shipped manifest is installed
// for those that arrived, and last the copied version is recorded. A missing or unreadable list
// returns before any of this.
Engine::Task GameLaunch::InitFirstStartGameData() {
    const std::string& package = Engine::Application::streamingAssetsPath();
    auto listRequest = Engine::WebRequest::Get(package + "/FileInfos.txt");
    co_await listRequest->SendWebRequest();
    if (listRequest->isNetworkError() || listRequest->isHttpError()) {
        // The tip setter shows nothing: without this line a package that lacks its file list
        // would copy nothing, silently, at every start.
        Log::Error("FileInfos.txt: " + listRequest->error());
        if (auto* ui = Loading(uiLoading)) ui->SetTips(listRequest->error());
        co_return;
    }
    auto list = PathAndName::ParseList(listRequest->text());
    if (!list) {
        Log::Error("FileInfos.txt: " + list.error());
        co_return;
    }
    std::vector<PathAndName> files = std::move(list).value();
    AtomicFile::SweepStale(Engine::Application::persistentDataPath());

    // The shipped manifest, to check each copy against and to install once the copy is over.
    VersionInfoPtr shipped;
    // If the shipped manifest cannot be fetched or parsed, `shipped` stays null and the copy goes
    // on with no records to check against.
    auto shippedRequest = Engine::WebRequest::Get(package + "/" + BuildConfig::versionFileName);
    co_await shippedRequest->SendWebRequest();
    if (!shippedRequest->isNetworkError() && !shippedRequest->isHttpError()) {
        auto parsed = VersionInfo::Parse(shippedRequest->text(), true);
        if (parsed.ok()) shipped = parsed.info;
        else Log::Error("the shipped versions.csv: " + parsed.error);
    }

    // Files about to be overwritten leave the installed manifest first, so a kill during the
    // copy never leaves it naming a file whose bytes changed under it.
    auto* manager = UpdateManager::Instance();
    VersionInfoPtr installed = manager->localVersionInfo;
    if (!installed) installed = GloablVersionTool::ReadLocalVersion(Engine::Application::persistentDataPath()).value_or(nullptr);
    VersionFileQueue leaving;
    for (const auto& f : files) leaving.push_back(std::make_shared<VersionFileInfo>(f.pathName, "", 0, ""));
    if (installed) {
        // The records are removed from a copy, because `installed` may be the object the manager
        // still shares. With a, b and c installed and b in the package's list, `kept` holds a and
        // c.
        VersionInfoPtr kept = std::make_shared<VersionInfo>(*installed);
        // The set only views the paths owned by `leaving`, so `leaving` must outlive it.
        std::unordered_set<std::string_view> gone;
        for (const auto& r : leaving) gone.insert(r->path);
        kept->RemoveIf([&](const VersionRecord& r) { return gone.count(r.path) > 0; });
        GloablVersionTool::SaveLocalVersionExcept(*installed, leaving);
        manager->localVersionInfo = GloablVersionTool::localVersionInfo = kept;
    } else {
        std::error_code ec;
        // With no readable manifest to trim, any file under that name is removed; the error code
        // makes an absent file harmless.
        fs::remove(Engine::Application::persistentDataPath() + "/" + BuildConfig::versionFileName, ec);
    }

    const int n = static_cast<int>(files.size());
    std::unordered_set<std::string> arrived;
    std::string manifestText;
    bool manifestShipped = false;
    // From a plain folder the files are copied at once, a slice per frame so the loading screen
    // keeps moving; through requests each file takes the frames its request takes. A file may
    // be written in place (no manifest names it now) unless the boot reads it before it reads
    // the manifest: the configuration and the loading screen must be whole or absent.
    const bool local = CopyTask::PackageIsLocalFolder();
    auto inPlace = [&](const std::string& pathName) {
        return pathName != BuildConfig::configFileName && pathName != uiloadingPath;
    };
    // Whichever limit is reached first ends the slice. 300 small files pause after the 128th and
    // the 256th; a single 20 MiB file is copied whole and then ends its slice, as files are not
    // split.
    constexpr int kFilesPerFrame = 128;
    constexpr uint64_t kBytesPerFrame = 8u << 20;
    int sliceFiles = 0;
    uint64_t sliceBytes = 0;
    // The manifest's text is held back until the loop is over, since installing it sooner would
    // name files not copied yet.
    auto take = [&](int i, CopyTask::Outcome& outcome) {
        if (outcome.stored) arrived.insert(files[i].pathName);
        if (outcome.isManifest) {
            manifestShipped = true;
            manifestText = std::move(outcome.manifest);
        }
    };
    for (int i = 0; i < n; ++i) {
        if (!local) {
            if (auto* ui = Loading(uiLoading)) ui->UpdateProgress(static_cast<float>(i), static_cast<float>(n));
            // Shared with the copy task, which fills it in across frames.
            auto outcome = std::make_shared<CopyTask::Outcome>();
            co_await CopyTask::CopyFile(files[i], i, n, shipped, outcome);
            take(i, *outcome);
            continue;
        }
        CopyTask::Outcome outcome = CopyTask::CopyLocal(files[i], shipped.get(), inPlace(files[i].pathName), &sliceBytes);
        take(i, outcome);
        if (++sliceFiles >= kFilesPerFrame || sliceBytes >= kBytesPerFrame) {
            if (auto* ui = Loading(uiLoading)) ui->UpdateProgress(static_cast<float>(i + 1), static_cast<float>(n));
            sliceFiles = 0;
            sliceBytes = 0;
            co_await Engine::NextFrame();
        }
    }
    // The last slice usually ends below both limits and reports nothing: with 300 small files the
    // bar would stay at 256 of 300.
    if (auto* ui = Loading(uiLoading)) ui->UpdateProgress(uint64_t{1}, uint64_t{1});

    if (manifestShipped) {
        auto parsed = VersionInfo::Parse(std::move(manifestText), true);
        if (!parsed.ok()) {
            Log::Error("the shipped versions.csv: " + parsed.error);
        } else {
            // Only what arrived and matched is installed; the rest is fetched by the update.
            auto manifest = parsed.info;
            manifest->RemoveIf([&](const VersionRecord& r) { return !arrived.count(std::string(r.path)); });
            // The copy in memory is replaced only after the write succeeded, so it does not claim
            // files that the manifest on disk leaves out.
            if (GloablVersionTool::SaveLocalVersion(*manifest)) {
                manager->localVersionInfo = GloablVersionTool::localVersionInfo = manifest;
            }
        }
    }
    // Written last, so a kill during the copy leaves the previous value in place. Files that
    // failed to arrive do not hold it back.
    Engine::PlayerPrefs::SetString("copyVersion", manager->ShippedVersion());
    Log::Info("写入copy verison" + manager->ShippedVersion());
    co_await Engine::NextFrame();
}

void GameLaunch::Reflect(Engine::TypeBuilder<GameLaunch>& b) {
    b.Field("uiLoading", &GameLaunch::uiLoading)
        .Field("scaler", &GameLaunch::scaler)
        .Field("uiloadingPath", &GameLaunch::uiloadingPath);
}

}  // namespace Tovela
