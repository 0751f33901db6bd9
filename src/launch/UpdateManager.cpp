#include "launch/UpdateManager.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "launch/AppConfig.h"
#include "launch/BuildConfig.h"
#include "launch/ChannelVersion.h"
#include "launch/ContentRollback.h"
#include "launch/DownLoadGame.h"
#include "launch/FileLanding.h"
#include "launch/GameLaunch.h"
#include "launch/GloablVersionTool.h"
#include "launch/InitDownLoadGame.h"
#include "launch/LaunchSettings.h"
#include "net/HttpTool.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/web/WebRequest.h"
#include "resources/AssetBundleMgr.h"
#include "resources/PathUtil.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"
#include "services/ServiceLog.h"
#include "util/AtomicFile.h"
#include "util/ContentPath.h"
#include "util/JsonFields.h"

using Engine::Log;

namespace Tovela {

namespace {

Engine::Ref<UpdateManager> g_live;

std::string TimeQuery() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

}  // namespace

bool UpdateManager::LogSwitch() {
    if (auto* m = g_live.Get()) return m->openLog;
    return true;
}

void UpdateManager::Awake() {
    // Deliberately not the singleton base's hook: the accessor finds this component in the scene.
    g_live = this;
    InstalledContent::Register(this);
    // The service managers sit below this layer; they read the switch through this reader.
    ServiceLog::reader = &UpdateManager::LogSwitch;
    if (!gameLaunch) {
        if (auto* parent = transform()->parent()) gameLaunch = parent->gameObject()->GetComponent<GameLaunch>();
    }
}

void UpdateManager::OnDestroy() {
    if (g_live.Get() == this) g_live = nullptr;
    if (InstalledContent::Current() == this) InstalledContent::Register(nullptr);
}

// ---------------------------------------------------------------- configuration

// Assigns the configuration's values in a fixed order and stops at the first fault, so what
// was assigned before it stays: a bad "appVersionUrl" still leaves the channel, the version
// and the servers the file names. An absent key gives the record's default.
Status UpdateManager::ApplyConfig(std::string_view text, Attribution& attribution) {
    TRY_ASSIGN(auto doc, JsonFields::Parse(text));
    if (!doc.IsObject()) return Failure{"the configuration is not a JSON object"};
    using namespace JsonFields;
    const AppConfig d;
    TRY_ASSIGN(channel, ReadInt32(doc, "channel", d.channel));
    TRY_ASSIGN(resVersion, ReadString(doc, "version", d.version));
    if (shippedVersion.empty()) shippedVersion = resVersion;
    TRY_ASSIGN(GameParam, ReadString(doc, "gameParam", d.gameParam));
    TRY_ASSIGN(connectServer, ReadString(doc, "connectServer", d.connectServer));
    TRY_ASSIGN(openLog, ReadBool(doc, "openLog", d.openLog));
    TRY_ASSIGN(attribution.token, ReadString(doc, "adJustToken", d.adJustToken));
    TRY_ASSIGN(attribution.sandbox, ReadBool(doc, "isAdJustSandBox", d.isAdJustSandBox));
    TRY_ASSIGN(attribution.appsFlyerKey, ReadString(doc, "appsFlyerKey", d.appsFlyerKey));
    TRY_ASSIGN(remoteUrl, ReadString(doc, "updateUrl", d.updateUrl));
    TRY_ASSIGN(remoteUrls, ReadStringArray(doc, "updateUrls", d.updateUrls));
    if (!remoteUrls.empty()) remoteUrl.clear();
    if (openLog) Log::Info("remoteUrl = " + remoteUrl);
    TRY_ASSIGN(appVersionUrl, ReadString(doc, "appVersionUrl", d.appVersionUrl));
    return {};
}

Engine::Task UpdateManager::LoadConfig(std::function<void()> callBack, bool startServices) {
    inLobby = false;
    localVersionInfo.reset();
    remoteVersionInfo.reset();
    initCallBack = std::move(callBack);

    Attribution attribution{LaunchSettings::Get().defaultAdjustToken, true, {}};
    remoteUrl.clear();

    const std::string& persistent = Engine::Application::persistentDataPath();
    std::string source;
    std::error_code ec;
    shippedVersion.clear();
    if (std::filesystem::exists(persistent + "/" + BuildConfig::configFileName, ec)) {
        source = "file://" + persistent + "/" + BuildConfig::configFileName;
        if (openLog) Log::Info("从persistentDataPath 读取 " + source);
        // The shipped configuration's version is read too: the installed one may come from an
        // update, and only the shipped one tells whether the package holds newer content.
        auto shipped = Engine::WebRequest::Get(Engine::Application::streamingAssetsPath() + "/" +
                                               BuildConfig::configFileName);
        shipped->SendWebRequest();
        while (!shipped->IsDone()) co_await Engine::NextFrame();
        if (!shipped->isNetworkError() && !shipped->isHttpError()) {
            if (auto shippedConfig = AppConfig::FromJson(shipped->text())) shippedVersion = shippedConfig->version;
        }
    } else {
        source = Engine::Application::streamingAssetsPath() + "/" + BuildConfig::configFileName;
        if (openLog) Log::Info("streamingAssetsPath 读取config");
    }

    auto request = Engine::WebRequest::Get(source);
    request->SendWebRequest();
    // A local read is done at once here, but the boot relies on the frame an engine's request
    // always takes: the loading screen's first frame (which reads the stored language and resets
    // its bar) must come before the configuration is applied and the first-start copy starts.
    co_await Engine::NextFrame();
    while (!request->IsDone()) co_await Engine::NextFrame();

    if (request->isNetworkError() || request->isHttpError()) {
        Log::Error("config.bytes cannot be read: " + request->error());
    } else if (Status applied = ApplyConfig(request->text(), attribution); !applied) {
        Log::Error("config.bytes is not a valid configuration: " + applied.error());
    }

    if (startServices) {
        if (!attribution.token.empty()) ADJustMgr::Instance()->Launch(attribution.token, attribution.sandbox);
        if (!attribution.appsFlyerKey.empty()) AppsFlyerMgr::Instance()->Launch(attribution.appsFlyerKey);
    }
    if (auto* reporter = Engine::GameObject::Find("Reporter")) reporter->SetActive(openLog);
    if (initCallBack) initCallBack();
}

// ---------------------------------------------------------------- update check

std::string UpdateManager::GetRemotePlatformPath(const std::string& url) const {
    const std::string& base = url.empty() ? remoteUrl : url;
    return base + "/version/" + PathUtil::GetPlatformName().value_or("");
}

namespace {

// The answer of one HTTP GET through the HTTP helper, awaitable by a frame task.
struct HttpReply {
    bool done = false;
    bool ok = false;
    std::string text;  // the body, or the error's text
    bool IsDone() const { return done; }
};

std::shared_ptr<HttpReply> HttpGetReply(const std::string& url) {
    auto reply = std::make_shared<HttpReply>();
    HttpTool::Instance()->HttpGet(
        url,
        [reply](int32_t, std::string text) {
            reply->ok = reply->done = true;
            reply->text = std::move(text);
        },
        [reply](int32_t, std::string error) {
            reply->done = true;
            reply->text = std::move(error);
        });
    return reply;
}

// The packaged manifest of the package-only mode, awaitable.
struct PackagedManifest {
    bool done = false;
    VersionInfoPtr manifest;
    EUpdateError error = EUpdateError::None;
    bool IsDone() const { return done; }
};

}  // namespace

void UpdateManager::StartCheckUpdate(NeedUpdateCallBack onIsNeedUpdate) {
    OnIsNeedUpdate = std::move(onIsNeedUpdate);
    curHttpRetryCount = 0;
    StartCheck(std::nullopt);
}

void UpdateManager::StartCheck(std::optional<std::string> firstBase) {
    // One check at a time: a new one replaces a check that is still waiting, so that no check
    // answers twice (a check being answered ends at once anyway).
    StopTask(checkTask_);
    checkTask_ = StartTask(CheckUpdate(std::move(firstBase)));
}

// The whole update check, from its first request to its one answer. `firstBase` is the server
// the domain probe picked; without it the first request goes to the domain the index names (or
// to `remoteUrl` without a domain list). A failed request moves on to the next domain while no
// domain has answered yet, and otherwise retries `remoteUrl` from the version list, at most
// `HttpRetryCount` times `retryHttpCD` apart; trying the next domain is not a retry.
Engine::Task UpdateManager::CheckUpdate(std::optional<std::string> firstBase) {
    if (GameParam != "all") {
        co_await CheckPackageOnly();
        co_return;
    }
    bool byIndex = !firstBase && !remoteUrls.empty();
    std::string base = firstBase.value_or(remoteUrl);
    // The installed manifest is read on a helper thread while the requests are in flight, not
    // in the frame the version list arrives: hundreds of thousands of records take a while.
    // Only when nothing has read it yet; a manifest in memory may hold merges not yet on disk.
    LocalVersionRead installedRead;
    while (true) {
        enum class Failed { Nothing, VersionList, Manifest } failed = Failed::Nothing;

        // Scripts may set the index to anything and change the list at any time: both are read
        // when the request is due, and an index outside the list is a failed request.
        if (byIndex) {
            if (checkValidRmoveUrlIndex >= 0 && checkValidRmoveUrlIndex < static_cast<int32_t>(remoteUrls.size())) {
                base = remoteUrls[checkValidRmoveUrlIndex];
            } else {
                Log::Error("update domain index " + std::to_string(checkValidRmoveUrlIndex) +
                           " is outside the list of " + std::to_string(remoteUrls.size()));
                failed = Failed::VersionList;
            }
        }

        if (failed == Failed::Nothing) {
            if (AssetBundleMgr::SimulateAssetBundleInEditor) co_return;  // no request, no answer
            if (!localVersionInfo && !GloablVersionTool::localVersionInfo && !installedRead.started())
                installedRead = GloablVersionTool::StartReadLocalVersion(Engine::Application::persistentDataPath());
            const std::string url = GetRemotePlatformPath(base) + "/version.txt?time=" + TimeQuery();
            if (openLog) Log::Info("RemoteVersion URL:" + url);
            auto list = HttpGetReply(url);
            co_await list;
            if (!list->ok) {
                failed = Failed::VersionList;
            } else if (Status picked = TakeVersionList(list->text, installedRead); !picked) {
                Log::Error(picked.error());
                failed = Failed::VersionList;
            }
        }

        if (failed == Failed::Nothing) {
            // The query is "?time = T"; its blanks are sent escaped, as a URL cannot carry them.
            const std::string url =
                GetRemotePlatformPath() + "/" + latestVersion + "/versions.csv" + "?time%20=%20" + TimeQuery();
            if (openLog) Log::Info("RemoteVersionURL = " + url);
            auto manifest = HttpGetReply(url);
            co_await manifest;
            if (manifest->ok) {
                // A status 200 is no proof of a manifest: a captive portal or a proxy answers with
                // a page of its own. A first line that is not the version asked for is a failed
                // request, and the target and everything installed stay as they were. The
                // manifest of that version that does not parse is a fault of the publication,
                // which no retry mends: it is answered at once.
                const std::string named = GloablVersionTool::ManifestVersionOf(manifest->text);
                if (named == latestVersion) {
                    auto read = GloablVersionTool::ToRemoteVersionInfo(std::move(manifest->text));
                    if (!read) {
                        Log::Error("versions.csv of " + latestVersion + " cannot be parsed: " + read.error());
                        UpdateRequestCallBack(false, {}, 0, EUpdateError::JosonError);
                        co_return;
                    }
                    // A version that failed to start here before is not taken again; a lobby
                    // re-check is not told about it either, or the scripts would restart into
                    // the same answer.
                    const std::string installed = localVersionInfo ? localVersionInfo->version : std::string();
                    if (!ContentRollback::RefusesUpdate((*read)->version, installed)) {
                        AnswerWithManifest(*read);
                        co_return;
                    }
                    // Nor may the per-game checks and the on-demand loads fetch its files: their
                    // target becomes the installed version's own manifest on the server, or
                    // what is installed when the server has none that reads.
                    VersionInfoPtr target = localVersionInfo;
                    if (!installed.empty()) {
                        auto own = HttpGetReply(GetRemotePlatformPath() + "/" + installed + "/versions.csv" +
                                                "?time%20=%20" + TimeQuery());
                        co_await own;
                        if (own->ok && GloablVersionTool::ManifestVersionOf(own->text) == installed) {
                            if (auto mine = GloablVersionTool::ToRemoteVersionInfo(std::move(own->text))) target = *mine;
                        }
                    }
                    lastGetRemoteVersionTime = Engine::Time::realtimeSinceStartup();
                    remoteVersionInfo = GloablVersionTool::remoteVersionInfo = target;
                    if (!inLobby) UpdateRequestCallBack(false, installed, 0, EUpdateError::None);
                    co_return;
                }
                Log::Error("versions.csv of " + latestVersion + ": the manifest names version \"" + named +
                           "\" where \"" + latestVersion + "\" was asked for");
            }
            if (openLog) Log::Info("OnRequestVersionInfoFail");
            failed = Failed::Manifest;
        }

        if (failed == Failed::VersionList && !remoteUrls.empty()) {
            if (checkValidRmoveUrlIndex >= static_cast<int32_t>(remoteUrls.size()) - 1) {
                UpdateRequestCallBack(false, {}, 0, EUpdateError::HttpUrlError);
                co_return;
            }
            if (remoteUrl.empty()) {
                // No domain has answered yet: the next one (from before the list's start, its
                // first), each tried once.
                checkValidRmoveUrlIndex = std::max(checkValidRmoveUrlIndex, -1) + 1;
                co_await Engine::WaitForSeconds(retryHttpCD);
                byIndex = true;
                continue;
            }
        }
        if (curHttpRetryCount >= HttpRetryCount) {
            UpdateRequestCallBack(false, {}, 0, EUpdateError::HttpUrlError);
            co_return;
        }
        ++curHttpRetryCount;
        co_await Engine::WaitForSeconds(retryHttpCD);
        byIndex = false;
        base = remoteUrl;
    }
}

// The version list's answer: the newest version of this channel, the domain that answered, and
// the local manifest to compare with. A failure is a failed version-list request.
Status UpdateManager::TakeVersionList(const std::string& text, LocalVersionRead& installedRead) {
    auto parsed = ChannelVersion::ParseList(text);
    if (!parsed) return Failure{"version.txt: " + parsed.error()};
    const std::vector<ChannelVersion>& list = *parsed;
    if (list.empty()) return Failure{"version.txt lists no version"};
    if (!remoteUrls.empty() && checkValidRmoveUrlIndex >= static_cast<int32_t>(remoteUrls.size()))
        return Failure{"update domain index " + std::to_string(checkValidRmoveUrlIndex) + " is outside the list"};
    if (!remoteUrls.empty() && checkValidRmoveUrlIndex >= 0) remoteUrl = remoteUrls[checkValidRmoveUrlIndex];
    for (const auto& entry : list) {
        if (entry.channel == channel && entry.version != latestVersion) {
            latestVersion = entry.version;
            break;
        }
    }
    if (latestVersion.empty()) latestVersion = list.back().version;
    if (openLog) Log::Info("channel = " + std::to_string(channel) + "   latestVersion = " + latestVersion);
    if (!localVersionInfo) {
        auto read = installedRead.started()
                        ? installedRead.Take()
                        : GloablVersionTool::ReadLocalVersion(Engine::Application::persistentDataPath());
        // The records read before a bad line stay in the version tool; without any the check
        // cannot compare.
        localVersionInfo = read ? *read : GloablVersionTool::localVersionInfo;
        if (!localVersionInfo) return Failure{"local manifest: " + read.error()};
    }
    return {};
}

void UpdateManager::AnswerWithManifest(const VersionInfoPtr& manifest) {
    lastGetRemoteVersionTime = Engine::Time::realtimeSinceStartup();
    remoteVersionInfo = manifest;
    if (inLobby) {
        if (OnInLobbyUpdate) OnInLobbyUpdate();
        return;
    }
    needDownLoadSize = 0;
    GloablVersionTool::localVersionInfo = localVersionInfo;
    needDownLoadQueue = GloablVersionTool::GetNeedDownLoad(needDownLoadSize);
    if (needDownLoadQueue) {
        UpdateRequestCallBack(true, remoteVersionInfo->version, needDownLoadSize, EUpdateError::None);
        return;
    }
    if (openLog) Log::Info("needDownLoadQueue == null  不需要下载");
    UpdateRequestCallBack(false, localVersionInfo ? localVersionInfo->version : std::string(), 0, EUpdateError::None);
}

// Package-only mode: the packaged manifest is the target and every changed file (per-game
// content included) is installed from the package.
Engine::Task UpdateManager::CheckPackageOnly() {
    if (!localVersionInfo) {
        auto read = GloablVersionTool::ReadLocalVersion(Engine::Application::persistentDataPath());
        localVersionInfo = read ? *read : GloablVersionTool::localVersionInfo;
        if (!localVersionInfo) {
            // Nothing installed is readable: every packaged file counts as changed.
            Log::Error("local manifest: " + read.error());
            localVersionInfo = GloablVersionTool::localVersionInfo = std::make_shared<VersionInfo>();
        }
    }
    auto packaged = std::make_shared<PackagedManifest>();
    GloablVersionTool::ReadStreamingAssetsVersion(
        [packaged](const VersionInfoPtr& manifest) {
            packaged->manifest = manifest;
            packaged->done = true;
        },
        [packaged](EUpdateError error) {
            packaged->error = error;
            packaged->done = true;
        });
    co_await packaged;
    if (!packaged->manifest) {
        UpdateRequestCallBack(false, {}, 0, packaged->error);
        co_return;
    }
    remoteVersionInfo = packaged->manifest;
    needDownLoadSize = 0;
    GloablVersionTool::localVersionInfo = localVersionInfo;
    needDownLoadQueue = GloablVersionTool::GetNeedDownLoadWebgl(needDownLoadSize);
    if (needDownLoadQueue) {
        UpdateRequestCallBack(true, remoteVersionInfo->version, needDownLoadSize, EUpdateError::None);
    } else {
        UpdateRequestCallBack(false, localVersionInfo->version, 0, EUpdateError::None);
    }
}

void UpdateManager::UpdateRequestCallBack(bool needUpdate, const std::string& version, uint64_t size, EUpdateError error) {
    if (OnIsNeedUpdate) OnIsNeedUpdate(needUpdate, version, size, error);
}

void UpdateManager::StartUpdate(ProgressCallBack progress, std::function<void()> onUpdateSuccess,
                                ErrorCallBack onUpdateError) {
    auto* driver = initDownLoadGame.Get();
    if (!driver) {
        Log::Error("UpdateManager has no launch-time download driver (initDownLoadGame)");
        if (onUpdateError) onUpdateError(EUpdateError::NetError);
        return;
    }
    driver->SetEvent(std::move(onUpdateSuccess), std::move(progress), std::move(onUpdateError));
    driver->StartDownLoad(needDownLoadQueue, needDownLoadSize);
}

void UpdateManager::EnterGame() {
    OnIsNeedUpdate = nullptr;
    OnUpdateSuccess = nullptr;
}

// ---------------------------------------------------------------- domain probe

Engine::Task UpdateManager::StartCheckValidDomain() {
    const int32_t last = static_cast<int32_t>(remoteUrls.size()) - 1;
    if (checkValidRmoveUrlIndex != -1 && checkValidRmoveUrlIndex >= last) {
        Log::Info("没有可用的域名了");
        co_await Engine::NextFrame();
        co_return;
    }
    checkValidRmoveUrlIndex = std::max(checkValidRmoveUrlIndex, -1) + 1;
    if (checkValidRmoveUrlIndex >= static_cast<int32_t>(remoteUrls.size())) {
        // An empty list: there is no domain to probe.
        Log::Info("没有可用的域名了");
        co_await Engine::NextFrame();
        co_return;
    }
    remoteUrl.clear();
    std::string domain = remoteUrls[checkValidRmoveUrlIndex];
    Log::Info("检查域名" + domain);
    StartTask(ValidDomain(domain));
}

Engine::Task UpdateManager::ValidDomain(std::string url) {
    auto request = Engine::WebRequest::Get(url);
    co_await request->SendWebRequest();
    if (request->isNetworkError() || request->isHttpError()) {
        Log::Info("isNetworkError  " + url);
        StartTask(StartCheckValidDomain());
        co_await Engine::NextFrame();
        co_return;
    }
    if (remoteUrl.empty()) {
        if (openLog) Log::Info("有效域名 = " + url);
        remoteUrl = url;
        StartCheck(url);
    }
    co_await Engine::NextFrame();
}

void UpdateManager::GetValidDomain() {
    if (!remoteUrls.empty() && checkValidRmoveUrlIndex >= 0 &&
        checkValidRmoveUrlIndex < static_cast<int32_t>(remoteUrls.size())) {
        StartCheck(remoteUrls[checkValidRmoveUrlIndex]);
    } else {
        StartCheck(remoteUrl);
    }
}

// ---------------------------------------------------------------- per-game downloads

DownLoadGame* UpdateManager::EnsureGame(const std::string& gameName, const GameNeedDownLoadCallBack& needDownLoad) {
    for (auto& [name, game] : downLoadDict)
        if (name == gameName) return game.Get();
    DownLoadGame* game = nullptr;
    if (auto* tem = downLoadGameTem.Get()) {
        auto* copy = Engine::Object::Instantiate(tem->gameObject(), transform());
        game = copy->GetComponent<DownLoadGame>();
    }
    if (!game) game = Engine::GameObject::Create(gameName, transform())->AddComponent<DownLoadGame>();
    game->transform()->SetParent(transform(), false);
    game->Init(gameName, needDownLoad);
    downLoadDict.emplace_back(gameName, game);
    return game;
}

void UpdateManager::StartCheckGameUpdate(const std::vector<std::string>& gameNames,
                                         GameNeedDownLoadCallBack needDownLoad) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) {
        for (const auto& name : gameNames)
            if (needDownLoad) needDownLoad(name, 0);
        return;
    }
    for (const auto& name : gameNames) EnsureGame(name, needDownLoad);
    // Copy the list: a check's answer may start another check.
    auto games = downLoadDict;
    for (auto& [name, game] : games)
        if (auto* g = game.Get()) g->Check();
}

void UpdateManager::StartCheckOneGameUpdate(const std::string& gameName, GameNeedDownLoadCallBack needDownLoad) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) {
        if (needDownLoad) needDownLoad(gameName, 0);
        return;
    }
    if (auto* game = EnsureGame(gameName, needDownLoad)) game->Check();
}

void UpdateManager::StartDownLoadGame(const std::string& gameName, GameProgressCallBack progress,
                                      GameResultCallBack onResult) {
    for (auto& [name, game] : downLoadDict) {
        if (name != gameName) continue;
        if (auto* g = game.Get()) g->StartDown(std::move(progress), std::move(onResult));
        return;
    }
}

// ---------------------------------------------------------------- files for the resource loaders

VersionFileInfoPtr UpdateManager::GetFileInfo(const std::string& abName, bool isremote) {
    const VersionInfoPtr& manifest = isremote ? remoteVersionInfo : localVersionInfo;
    return manifest ? manifest->GetVersionFileInfo(abName) : nullptr;
}

std::string UpdateManager::GetAssetBundleDownloadUrl(const std::string& abName) {
    auto record = GetFileInfo(abName, true);
    if (!record) {
        Log::Error("GetAssetBundleDownloadUrl: the remote manifest does not list " + abName);
        return {};
    }
    std::string url = GetRemotePlatformPath();
    if (!record->version.empty()) url += "/" + record->version;
    return url + "/" + record->path;
}

bool UpdateManager::UpdateDownLoadInfo(const std::string& abName, std::string_view bytes) {
    auto record = GetFileInfo(abName, true);
    if (!record) {
        Log::Error("UpdateDownLoadInfo: the remote manifest does not list " + abName);
        return false;
    }
    auto target = ContentPath::Resolve(PathUtil::SavePath(), record->path);
    if (!target) {
        Log::Error("refused to store \"" + record->path + "\": " + target.error());
        return false;
    }
    if (!localVersionInfo) localVersionInfo = GloablVersionTool::EnsureLocalVersion();
    // The manifest on disk stops naming the old file before it is replaced.
    GloablVersionTool::SaveLocalVersionExcept(*localVersionInfo, VersionFileQueue{record});
    FileLanding landing(*target, 0);
    std::string detail;
    switch (landing.LandBytes(bytes, record.get(), &detail)) {
        case FileLanding::Result::Mismatch:
            Log::Error("UpdateDownLoadInfo refused " + abName + ": the bytes do not match the manifest (" + detail + ")");
            return false;
        case FileLanding::Result::WriteFailed:
            Log::Error("UpdateDownLoadInfo cannot store " + *target + ": " + detail);
            return false;
        case FileLanding::Result::Stored:
            break;
    }
    if (openLog) Log::Info("动态下载保存文件成功" + record->path);
    localVersionInfo->UpdateVersionFileInfo(record);
    GloablVersionTool::localVersionInfo = localVersionInfo;
    GloablVersionTool::SaveLocalVersion(*localVersionInfo);
    return true;
}

bool UpdateManager::FileInfoExist(const std::string& fileName) {
    return localVersionInfo && localVersionInfo->GetVersionFileInfo(fileName) != nullptr;
}

// ---------------------------------------------------------------- scripts' services

void UpdateManager::Restar() {
    inLobby = false;
    Log::Info("update manager Restar");
    auto* launch = gameLaunch.Get();
    if (!launch) {
        Log::Error("update manager Restar: no launcher");
        return;
    }
    StartTask(launch->Restar());
}

void UpdateManager::QuitApp() { Engine::Application::Quit(); }

void UpdateManager::ClearFolder() {
    namespace fs = std::filesystem;
    const fs::path root = Engine::Application::persistentDataPath();
    const fs::path prefs = fs::path(Engine::PlayerPrefs::storagePath()).filename();
    std::error_code ec;
    for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // The preference store lives here too on this platform; it is not content.
        std::string name = it->path().filename().string();
        if (!prefs.empty() && name.rfind(prefs.string(), 0) == 0) continue;
        std::error_code rm;
        fs::remove_all(it->path(), rm);
        if (rm) Log::Error("ClearFolder: cannot delete " + it->path().string() + ": " + rm.message());
    }
    // What is installed is gone: the manifest in memory must not name it any more.
    localVersionInfo = GloablVersionTool::localVersionInfo = std::make_shared<VersionInfo>();
}

bool UpdateManager::IsNotificationEnabled() {
    Log::Error("IsNotificationEnabled error no Android activity on this platform");
    return false;
}

void UpdateManager::GotoNotificationSetting() { Log::Error("GotoNotificationSetting  失败"); }

void UpdateManager::Update() {
    if (updateCallBack) updateCallBack();
}

void UpdateManager::FixedUpdate() {
    if (fixedUpdateCallBack) fixedUpdateCallBack();
}

void UpdateManager::Dispose() {
    downloadProgress = nullptr;
    localVersionInfo.reset();
    remoteVersionInfo.reset();
    if (needDownLoadQueue) needDownLoadQueue->clear();
    needDownLoadQueue.reset();
    OnUpdateError = nullptr;
    OnIsNeedUpdate = nullptr;
    OnUpdateSuccess = nullptr;
}

void UpdateManager::Reflect(Engine::TypeBuilder<UpdateManager>& b) {
    b.Field("remoteUrl", &UpdateManager::remoteUrl)
        .Field("remoteUrls", &UpdateManager::remoteUrls)
        .Field("latestVersion", &UpdateManager::latestVersion)
        .Field("channel", &UpdateManager::channel)
        .Field("resVersion", &UpdateManager::resVersion)
        .Field("connectServer", &UpdateManager::connectServer)
        .Field("checkValidRmoveUrlIndex", &UpdateManager::checkValidRmoveUrlIndex)
        .Field("appVersionUrl", &UpdateManager::appVersionUrl)
        .Field("GameParam", &UpdateManager::GameParam)
        .Field("lastGetRemoteVersionTime", &UpdateManager::lastGetRemoteVersionTime)
        .Field("CheckUpdateCD", &UpdateManager::CheckUpdateCD)
        .Field("downLoadGameTem", &UpdateManager::downLoadGameTem)
        .Field("curHttpRetryCount", &UpdateManager::curHttpRetryCount)
        .Field("HttpRetryCount", &UpdateManager::HttpRetryCount)
        .Field("retryHttpCD", &UpdateManager::retryHttpCD)
        .Field("inLobby", &UpdateManager::inLobby)
        .Field("openLog", &UpdateManager::openLog)
        .Field("gameLaunch", &UpdateManager::gameLaunch)
        .Field("initDownLoadGame", &UpdateManager::initDownLoadGame)
        .Field("taskHost", &UpdateManager::taskHost);
}

}  // namespace Tovela
