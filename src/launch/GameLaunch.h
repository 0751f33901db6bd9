// The launcher: the first piece of the program's own logic. From its first frame it walks the
// boot: screen and frame settings, the loading screen from the "uiinit" bundle, the launch
// configuration, the first-start copy when the shipped content is newer than the installed
// one, the update check and download, the bundle manifest, and finally the script host. It
// also offers the content restart the scripts use to reboot without quitting.
//
// It builds nothing of the first scene: the scene holds the launcher with its canvas scaler,
// the update manager on a child, and the "Reporter" object. Every step is a frame task on the
// launcher; an update error only ever shows the loading screen's error panel with its retry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "launch/AppVersionConfig.h"
#include "launch/EUpdateError.h"
#include "launch/FreeSpace.h"
#include "launch/UIInitLoading.h"
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"
#include "platform/ui/CanvasScaler.h"

namespace Tovela {

class GameLaunch : public Engine::Behaviour {
public:
    void Start() override;
    void Update() override;

    void StartGame();
    Engine::Task LaunchStart();
    Engine::Task InitLoading();
    void InitGame();
    Engine::Task InitGameSycn();
    void StartUpdate();
    void StartCheckUpdateCallBack(bool needUpdate, const std::string& version, uint64_t size, EUpdateError eError);
    void UpdateProgress(uint64_t curValue, uint64_t maxValue);
    void OnUpdateError(EUpdateError updateError);
    void OnUpdateEnd();
    Engine::Task StarGame();
    // Resets the script host and the bundles and runs the boot again from the first-start
    // check; the configuration and the loading screen stay.
    Engine::Task Restar();
    // The first-start copy of the shipped content into the writable data directory.
    Engine::Task InitFirstStartGameData();
    void UpdateAppVersion(const AppVersionConfig& config, std::function<void()> confirmCallBack,
                          std::function<void()> cancelCallBack);

    Engine::Ref<UIInitLoading> uiLoading;
    Engine::Ref<Engine::CanvasScaler> scaler;
    std::string uiloadingPath = "uiinit";

    static void Reflect(Engine::TypeBuilder<GameLaunch>& b);

private:
    // The error panel with its retry; `text` replaces the network-error message.
    void ShowRetryPanel(const SpaceShortfall* shortfall = nullptr);
    Engine::Task RetryAfterASecond();
};

}  // namespace Tovela
