// Launch and update for scripts: `Tovela.GameLaunch` (restart, app-update prompt),
// `Tovela.UpdateManager` (game checks and downloads, callbacks relayed per frame) and
// `Tovela.DownLoadTaskManager`.
#include "script/bindings/Bindings.h"

#include "launch/DownLoadTaskManager.h"
#include "launch/EUpdateError.h"
#include "launch/AppVersionConfig.h"
#include "launch/GameLaunch.h"
#include "launch/LaunchTypes.h"
#include "launch/UIInitLoading.h"
#include "launch/UpdateManager.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/lua/LuaClass.h"

namespace Tovela::Bindings {

using namespace Engine;

// Makes the launcher, the update manager and the single-file downloader callable from Lua,
// together with the error enum and the config value that go with them. Each chain ties a script
// name to a C++ member, so control passes straight from a script call into the launch classes and
// no state is kept here. Scripts reach the two managers through a lambda that asks for the
// instance, while the launcher has neither a constructor nor an instance accessor and has to be
// obtained elsewhere. Coroutine-like members are wrapped so that their task is started on the
// object that owns it.
void RegisterLaunch() {
    RegisterLaunchTypes();
    // The strings are what scripts see and are independent of the C++ enumerators: "JosonError"
    // has to keep this spelling for scripts that use it, and a new enumerator stays nameless in
    // Lua until it gets a line here.
    LuaEnum<EUpdateError>("Tovela", "EUpdateError", "update result codes")
        .Value("None", EUpdateError::None)
        .Value("ReadLocalVersionError", EUpdateError::ReadLocalVersionError)
        .Value("HttpUrlError", EUpdateError::HttpUrlError)
        .Value("NetError", EUpdateError::NetError)
        .Value("MD5Error", EUpdateError::MD5Error)
        .Value("JosonError", EUpdateError::JosonError);
    // A script creates an empty config, fills the four fields and passes it as the first argument
    // of UpdateAppVersion.
    LuaClass<AppVersionConfig>("Tovela", "AppVersionConfig", "the app-update prompt's input")
        .Value()
        .Constructor<>()
        .Field("version", &AppVersionConfig::version)
        .Field("forceUpdate", &AppVersionConfig::forceUpdate)
        .Field("url", &AppVersionConfig::url)
        .Field("content", &AppVersionConfig::content);
    // Binding Restar directly would return a task that nobody had given to StartTask, hence the
    // lambda.
    LuaClass<GameLaunch>("Tovela", "GameLaunch", "the launcher: boot sequence and content restart")
        .Base<Behaviour>()
        // Starts the restart at once (a bare call restarts) and hands back its frame task, so
        // `StartCoroutine(launch:Restar())` works as well.
        .Method("Restar", [](GameLaunch& g) { return g.StartTask(g.Restar()); })
        .Method("UpdateAppVersion", &GameLaunch::UpdateAppVersion, "config, confirmCallBack, cancelCallBack")
        .Field("uiLoading", &GameLaunch::uiLoading)
        .Field("scaler", &GameLaunch::scaler);
    // Restar is bound directly here, without the StartTask step that the launcher's method of the
    // same name gets. Only StartCheckValidDomain needs that wrapper in this chain.
    LuaClass<UpdateManager>("Tovela", "UpdateManager", "the update manager")
        .Base<Behaviour>()
        .Instance([] { return UpdateManager::Instance(); })
        .Method("StartCheckUpdate", &UpdateManager::StartCheckUpdate, "onIsNeedUpdate")
        .Method("GetChannel", &UpdateManager::GetChannel)
        // Frame tasks run on the update manager; the handle tells when they are over.
        .Method("StartCheckValidDomain", [](UpdateManager& u) { return u.StartTask(u.StartCheckValidDomain()); })
        .Method("GetValidDomain", &UpdateManager::GetValidDomain)
        .Field("OnInLobbyUpdate", &UpdateManager::OnInLobbyUpdate)
        .Method("StartCheckGameUpdate", &UpdateManager::StartCheckGameUpdate, "gameNames, needDownLoad")
        .Method("StartCheckOneGameUpdate", &UpdateManager::StartCheckOneGameUpdate, "gameName, needDownLoad")
        .Method("StartDownLoadGame", &UpdateManager::StartDownLoadGame, "gameName, downloadProgress, onResult")
        .Method("Restar", &UpdateManager::Restar)
        .Method("QuitApp", &UpdateManager::QuitApp)
        .Method("ClearFolder", &UpdateManager::ClearFolder)
        .Method("FileInfoExist", &UpdateManager::FileInfoExist, "fileName")
        .Method("GetGameParam", &UpdateManager::GetGameParam)
        .Method("GerConnectServer", &UpdateManager::GerConnectServer)
        .Method("LogIsOpen", &UpdateManager::LogIsOpen)
        .Method("AddFixedUpdateCallBack", &UpdateManager::AddFixedUpdateCallBack, "callback")
        .Method("AddUpdateCallBack", &UpdateManager::AddUpdateCallBack, "callback")
        .Method("IsNotificationEnabled", &UpdateManager::IsNotificationEnabled)
        .Method("GotoNotificationSetting", &UpdateManager::GotoNotificationSetting)
        .Method("GetAssetBundleDownloadUrl", &UpdateManager::GetAssetBundleDownloadUrl, "abName")
        .Method("GetRemotePlatformPath", [](const UpdateManager& u) { return u.GetRemotePlatformPath(); })
        .Field("GameParam", &UpdateManager::GameParam)
        .Field("inLobby", &UpdateManager::inLobby)
        .Field("openLog", &UpdateManager::openLog)
        .Field("latestVersion", &UpdateManager::latestVersion)
        .Field("resVersion", &UpdateManager::resVersion)
        .Field("connectServer", &UpdateManager::connectServer);
    // Argument order matters to callers: the failure callback comes before the success callback.
    LuaClass<DownLoadTaskManager>("Tovela", "DownLoadTaskManager", "single-file downloads for scripts")
        .Base<Behaviour>()
        .Instance([] { return DownLoadTaskManager::Instance(); })
        .Method("AddTask", &DownLoadTaskManager::AddTask, "remoteUrl, fileName, progress, onUpdateError, onDownSuccess");
}

}  // namespace Tovela::Bindings
