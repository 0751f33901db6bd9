// The loading screen: the only interface shown before the scripts start. It lives in the
// template of the "uiinit" bundle and is driven by the launcher, the first-start copy and the
// update: a progress bar with a percentage and byte-count label, a status line, a waiting
// indicator, and a tips panel with two buttons that serves as the network-error panel and the
// app-update prompt. Its texts come from the built-in string table in the player's language.
//
// It stays up after the boot; the scripts close or reuse it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "launch/AppVersionConfig.h"
#include "launch/EUpdateError.h"
#include "launch/StartLanguage.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Tovela {

class UIInitLoading : public Engine::Behaviour {
public:
    void Start() override;

    void SetStatus(const std::string& code);
    void ShowLogin();
    void OnClickConfirm();
    void OnClickCancel();
    // Moves an untouched bar to 0.2 so the screen shows life while the check runs.
    void CheckUpdate(const std::string& text);
    // The network-error panel; the same message for every code.
    void UpdateError(EUpdateError errorCode, std::function<void()> callBack);
    // The same panel with a message of its own (a free-space shortfall).
    void ShowError(const std::string& message, std::function<void()> callBack);
    // Kept for the first-start copy, which passes its error text; shows nothing.
    void SetTips(const std::string& /*content*/) {}
    // Byte counts: "45%(0.50MB/1.00MB)", the unit chosen by the total alone.
    void UpdateProgress(uint64_t curValue, uint64_t maxValue);
    // Plain progress: the percentage alone.
    void UpdateProgress(float curValue, float maxValue);
    void Close();
    void UpdateAppVersion(const AppVersionConfig& config, std::function<void()> confirmCallBack,
                          std::function<void()> cancelCallBack);
    void ShowWaiting();
    void HideWaiting();
    // Shows or hides the bar's scene object (the launcher does this directly).
    void SetSliderActive(bool active) { ShowBar(active); }

    // The text of `key` in the current language.
    std::string Text(const std::string& key) const;
    // The label text of a byte-count progress (for the player's terminal view as well).
    static std::string FormatByteProgress(float fraction, uint64_t curValue, uint64_t maxValue);
    static std::string FormatPercent(float fraction);

    Engine::Ref<Engine::Slider> slider;
    Engine::Ref<Engine::GameObject> tipsPanel;
    Engine::Ref<Engine::Text> panelTips;
    Engine::Ref<Engine::Button> confirm;
    Engine::Ref<Engine::Button> cancel;
    std::function<void()> confirmCallBack;
    std::function<void()> cancelCallBack;
    Engine::Ref<Engine::Text> BtnConfirmText;
    Engine::Ref<Engine::Text> textSliderValueShow;
    Engine::Ref<StartLanguage> startLanguage;
    int32_t languangeId = 1;
    Engine::Ref<Engine::GameObject> waiting;
    Engine::Ref<Engine::Text> status;
    Engine::Ref<Engine::RawImage> logo;
    Engine::Ref<Engine::RawImage> bg;
    std::string logoName = "logo.png";
    bool logoSetNativeSize = true;
    std::string bgName = "bg.png";
    bool bgSetNativeSize = false;

    static void Reflect(Engine::TypeBuilder<UIInitLoading>& b);

private:
    void SetBar(float value);
    float BarValue() const;
    void ShowBar(bool show);
};

}  // namespace Tovela
