// The update manager: decides whether the installed content is current and drives its update.
//
// At boot the launcher asks it for an answer (`StartCheckUpdate`): it fetches the server's
// version list for this build's channel (walking the configured domains when one fails),
// fetches the newest version's manifest, compares it with the local one and answers once with
// (needUpdate, version, bytes, error). `StartUpdate` then hands the changed files to the
// launch-time download driver. For the scripts it offers per-game checks and downloads, the
// content restart, manifest lookups, the configuration values and frame-tick callbacks; for the
// resource loaders it looks up records and stores files fetched on demand.
//
// Not a downloader itself (the drivers of the download layer are), and not a place for policy
// about which files belong to a game (the manifest comparison decides that).
//
// Main thread only. Answers travel through the callbacks given; nothing is thrown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launch/EUpdateError.h"
#include "launch/GloablVersionTool.h"
#include "launch/VersionInfo.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "resources/InstalledContent.h"
#include "util/MonoSingleton.h"
#include "util/Result.h"

namespace Tovela {

class GameLaunch;
class InitDownLoadGame;
class DownLoadGame;

// An empty component on which frame tasks can be started; the scene may give the update
// manager one.
class TaskHost : public Engine::Behaviour {};

// It is also the installed content of the resource loaders (InstalledContent): it holds the
// manifests that say what is installed and where the server keeps the rest.
class UpdateManager : public MonoSingleton<UpdateManager>, public InstalledContent {
public:
    using NeedUpdateCallBack =
        std::function<void(bool needUpdate, const std::string& version, uint64_t size, EUpdateError error)>;
    using ProgressCallBack = std::function<void(uint64_t done, uint64_t total)>;
    using ErrorCallBack = std::function<void(EUpdateError)>;
    using GameNeedDownLoadCallBack = std::function<void(const std::string& gameName, uint64_t bytes)>;
    using GameProgressCallBack = std::function<void(const std::string& gameName, uint64_t done, uint64_t total)>;
    using GameResultCallBack = std::function<void(const std::string& gameName, bool success)>;

    static constexpr int32_t kDefaultChannel = 2019999;

    // --- fields, public so the first scene may preset them and scripts may read them ---
    std::string remoteUrl;
    std::vector<std::string> remoteUrls;
    VersionInfoPtr localVersionInfo;
    VersionInfoPtr remoteVersionInfo;
    VersionFileQueuePtr needDownLoadQueue;
    std::function<void()> OnInLobbyUpdate;
    uint64_t needDownLoadSize = 0;
    uint64_t curDownLoadSize = 0;
    ProgressCallBack downloadProgress;
    std::function<void()> OnUpdateSuccess;
    ErrorCallBack OnUpdateError;
    NeedUpdateCallBack OnIsNeedUpdate;
    std::string latestVersion;
    int32_t channel = kDefaultChannel;
    std::string resVersion;
    // The version of the configuration shipped in the package. An update replaces the installed
    // configuration (and with it resVersion), so the first-start check and its copy marker go by
    // this one: otherwise every boot after an update would copy the older shipped content back
    // over the newer installed one.
    std::string shippedVersion;
    const std::string& ShippedVersion() const { return shippedVersion.empty() ? resVersion : shippedVersion; }
    std::string connectServer;
    int32_t checkValidRmoveUrlIndex = 0;
    std::string appVersionUrl;
    std::string GameParam = "all";
    std::function<void()> fixedUpdateCallBack;
    std::function<void()> updateCallBack;
    float lastGetRemoteVersionTime = 0;
    int32_t CheckUpdateCD = 60;
    Engine::Ref<DownLoadGame> downLoadGameTem;
    // Game name -> its download component, in the order the games were first checked.
    std::vector<std::pair<std::string, Engine::Ref<DownLoadGame>>> downLoadDict;
    int32_t curHttpRetryCount = 0;
    int32_t HttpRetryCount = 20;
    float retryHttpCD = 0.02f;
    bool inLobby = false;
    bool openLog = true;
    Engine::Ref<GameLaunch> gameLaunch;
    Engine::Ref<InitDownLoadGame> initDownLoadGame;
    std::function<void()> initCallBack;
    Engine::Ref<TaskHost> taskHost;  // kept for the scene; nothing here starts tasks on it

    // --- the launcher ---
    // Reads "config.bytes" into the fields above, starts the attribution services (unless
    // `startServices` is false: a second read in one run, after a rollback, must not start them
    // twice), shows or hides the log viewer, then calls `initCallBack` (always exactly once).
    Engine::Task LoadConfig(std::function<void()> initCallBack, bool startServices = true);
    void StartCheckUpdate(NeedUpdateCallBack onIsNeedUpdate);
    void StartUpdate(ProgressCallBack progress, std::function<void()> onUpdateSuccess, ErrorCallBack onUpdateError);
    void EnterGame();

    // --- the scripts ---
    void StartCheckGameUpdate(const std::vector<std::string>& gameNames, GameNeedDownLoadCallBack needDownLoad);
    void StartCheckOneGameUpdate(const std::string& gameName, GameNeedDownLoadCallBack needDownLoad);
    void StartDownLoadGame(const std::string& gameName, GameProgressCallBack downloadProgress,
                           GameResultCallBack onResult);
    void Restar();
    void QuitApp();
    void ClearFolder();
    bool FileInfoExist(const std::string& fileName);
    int32_t GetChannel() const { return channel == 0 ? kDefaultChannel : channel; }
    std::string GetGameParam() const { return GameParam; }
    std::string GerConnectServer() const { return connectServer; }
    bool LogIsOpen() const { return openLog; }
    void AddFixedUpdateCallBack(std::function<void()> cb) { fixedUpdateCallBack = std::move(cb); }
    void AddUpdateCallBack(std::function<void()> cb) { updateCallBack = std::move(cb); }
    bool IsNotificationEnabled();
    void GotoNotificationSetting();
    Engine::Task StartCheckValidDomain();
    Engine::Task ValidDomain(std::string url);
    void GetValidDomain();

    // --- the resource loaders ---
    // The record of `abName` in the remote (isremote) or local manifest, or null.
    VersionFileInfoPtr GetFileInfo(const std::string& abName, bool isremote);
    // Where the remote manifest's record of `abName` lies on the server; empty (and an error
    // line) when the remote manifest does not list it.
    std::string GetAssetBundleDownloadUrl(const std::string& abName);
    // Stores one file fetched on demand under the remote record of `abName` and records it in
    // the local manifest. False, with an error line, when the remote manifest does not list
    // it, the bytes differ from the record in size or digest, the path would leave the data
    // directory, or the write fails; nothing is stored then.
    bool UpdateDownLoadInfo(const std::string& abName, std::string_view bytes);
    // InstalledContent, over the three above.
    bool IsInstalled(const std::string& path) override { return GetFileInfo(path, false) != nullptr; }
    std::string DownloadUrl(const std::string& path) override { return GetAssetBundleDownloadUrl(path); }
    bool StoreDownloaded(const std::string& path, std::string_view bytes) override {
        return UpdateDownLoadInfo(path, bytes);
    }

    // --- the download drivers ---
    // B + "/version/" + platform folder, B being `url` or, when empty, `remoteUrl`.
    std::string GetRemotePlatformPath(const std::string& url = std::string()) const;

    // The log switch as the version tool and the drivers see it: the live update manager's
    // `openLog`, or on (its default) when there is none yet. Never creates one.
    static bool LogSwitch();

    // Engine hooks.
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void Dispose() override;

    static void Reflect(Engine::TypeBuilder<UpdateManager>& b);

private:
    // The attribution keys a configuration names (credentials: never logged).
    struct Attribution {
        std::string token;
        bool sandbox = true;
        std::string appsFlyerKey;
    };
    Status ApplyConfig(std::string_view text, Attribution& attribution);
    void StartCheck(std::optional<std::string> firstBase);
    Engine::Task CheckUpdate(std::optional<std::string> firstBase);
    Engine::Task CheckPackageOnly();
    // `installedRead`, when started, is the read of the local manifest begun with the check.
    Status TakeVersionList(const std::string& text, LocalVersionRead& installedRead);
    void AnswerWithManifest(const VersionInfoPtr& manifest);
    void UpdateRequestCallBack(bool needUpdate, const std::string& version, uint64_t size, EUpdateError error);
    DownLoadGame* EnsureGame(const std::string& gameName, const GameNeedDownLoadCallBack& needDownLoad);

    Engine::TaskHandle checkTask_;
};

}  // namespace Tovela
