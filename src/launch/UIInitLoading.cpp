/*
 * Drives the loading screen: progress bar, status line, waiting sign and a tips panel shared by
 * errors and app-version prompts. Start prepares the widgets, hooks up the buttons and reads the
 * language; the other methods then change what is shown. The panel's two buttons run whatever
 * callbacks were stored last. Widgets are looked up at each use and skipped when absent, so a
 * template may leave some out.
 */
#include "launch/UIInitLoading.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "resources/ResourcesManager.h"

namespace Tovela {

namespace {

void SetActive(Engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

template <class W>
void SetWidgetActive(const Engine::Ref<W>& widget, bool active) {
    if (auto* w = widget.Get()) w->gameObject()->SetActive(active);
}

void SetLabel(const Engine::Ref<Engine::Text>& label, const std::string& text) {
    if (auto* t = label.Get()) t->SetText(text);
}

std::string TwoDecimals(float value) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    return buf;
}

}  // namespace

// A fraction of 0.125 is 12.5 percent and gives "13%".
std::string UIInitLoading::FormatPercent(float fraction) {
    // A whole-number percentage, halves rounded away from zero.
    long long percent = std::llround(static_cast<double>(fraction) * 100.0);
    return std::to_string(percent) + "%";
}

// `fraction` is printed as given, not computed from the byte counts. With 0.5, 524288 and 1048576
// the total reaches the megabyte limit, so the result is "50%(0.50MB/1.00MB)"; a total one byte
// smaller would switch both numbers to KB.
std::string UIInitLoading::FormatByteProgress(float fraction, uint64_t curValue, uint64_t maxValue) {
    // The unit follows the total alone, so the label does not flip units while it counts up.
    const bool mega = maxValue >= 1048576;
    const float unit = mega ? 1048576.f : 1024.f;
    const char* name = mega ? "MB" : "KB";
    return FormatPercent(fraction) + "(" + TwoDecimals(static_cast<float>(curValue) / unit) + name + "/" +
           TwoDecimals(static_cast<float>(maxValue) / unit) + name + ")";
}

// Without a string table the text is empty, so labels go blank rather than failing.
std::string UIInitLoading::Text(const std::string& key) const {
    auto* table = startLanguage.Get();
    return table ? table->GetContent(key, languangeId) : std::string();
}

void UIInitLoading::Start() {
    SetWidgetActive(logo, false);
    SetWidgetActive(bg, false);
    // Zero also marks the bar as untouched, which CheckUpdate relies on.
    SetBar(0);
    gameObject()->SetActive(true);
    // Has to happen before the first call of Text below, or the confirm label would be looked up
    // in the default language.
    if (Engine::PlayerPrefs::HasKey("languageid")) languangeId = Engine::PlayerPrefs::GetInt("languageid");
    SetActive(tipsPanel.Get(), false);
    // The click handlers hold this reference instead of a bare `this` and test it at each click,
    // so a click does nothing once the screen is gone.
    Engine::Ref<UIInitLoading> self(this);
    if (auto* b = confirm.Get()) b->onClick.Add([self] {
        if (auto* ui = self.Get()) ui->OnClickConfirm();
    });
    if (auto* b = cancel.Get()) b->onClick.Add([self] {
        if (auto* ui = self.Get()) ui->OnClickCancel();
    });
    ShowBar(false);
    SetLabel(BtnConfirmText, Text("common_btn_confirm"));
    HideWaiting();
    // A template without a background or logo widget has no picture to show there, and a
    // picture read for nobody would only log that it is missing.
    auto* resources = ResourcesManager::Instance();
    if (bg) StartTask(resources->ShowRawImage(bg, bgName, bgSetNativeSize));
    if (logo) StartTask(resources->ShowRawImage(logo, logoName, logoSetNativeSize));
}

void UIInitLoading::SetStatus(const std::string& code) { SetLabel(status, Text(code)); }

void UIInitLoading::ShowLogin() { SetActive(tipsPanel.Get(), false); }

void UIInitLoading::OnClickConfirm() {
    // Hidden before the callback runs: a callback that opens the panel again, for example through
    // ShowError, would otherwise have it closed straight away.
    SetActive(tipsPanel.Get(), false);
    if (confirmCallBack) confirmCallBack();
}

void UIInitLoading::OnClickCancel() {
    SetActive(tipsPanel.Get(), false);
    if (cancelCallBack) cancelCallBack();
}

void UIInitLoading::CheckUpdate(const std::string& /*text*/) {
    // Gives a first sign of activity only while the bar is at zero, so progress already shown does
    // not jump back to 20 percent.
    if (BarValue() == 0) SetBar(0.2f);
}

// The player sees the same network text for every error code; the callback becomes the action of
// the confirm button.
void UIInitLoading::UpdateError(EUpdateError /*errorCode*/, std::function<void()> callBack) {
    ShowError(Text("common_net_error"), std::move(callBack));
}

void UIInitLoading::ShowError(const std::string& message, std::function<void()> callBack) {
    HideWaiting();
    SetBar(1);
    SetActive(tipsPanel.Get(), true);
    SetLabel(panelTips, message);
    // Replaces the action of any earlier prompt. With an empty callback, confirming only closes
    // the panel.
    confirmCallBack = std::move(callBack);
}

void UIInitLoading::UpdateProgress(uint64_t curValue, uint64_t maxValue) {
    if (auto* w = waiting.Get(); w && w->activeSelf()) HideWaiting();
    ShowBar(true);
    // Nothing to fetch is complete, not a division by zero.
    SetBar(maxValue == 0 ? 1.f : static_cast<float>(curValue) / static_cast<float>(maxValue));
    // The percentage is read back from the slider, so label and bar agree. For 300 of 1200 bytes
    // the bar stands at 0.25 and the label reads "25%(0.29KB/1.17KB)". Without a slider the
    // percentage is 0%.
    SetLabel(textSliderValueShow, FormatByteProgress(BarValue(), curValue, maxValue));
    SetStatus("update");
}

// For progress that is not counted in bytes: the label has the percentage alone, and the status
// line stays as it was.
void UIInitLoading::UpdateProgress(float curValue, float maxValue) {
    if (auto* w = waiting.Get(); w && w->activeSelf()) HideWaiting();
    ShowBar(true);
    SetBar(maxValue == 0 ? 1.f : curValue / maxValue);
    SetLabel(textSliderValueShow, FormatPercent(BarValue()));
}

void UIInitLoading::Close() { gameObject()->SetActive(false); }

void UIInitLoading::UpdateAppVersion(const AppVersionConfig& config, std::function<void()> onConfirm,
                                     std::function<void()> onCancel) {
    SetActive(tipsPanel.Get(), true);
    confirmCallBack = std::move(onConfirm);
    cancelCallBack = std::move(onCancel);
    // A forced update offers no cancel button, leaving confirm as the only choice. An optional one
    // shows the button again, in case an earlier prompt hid it.
    SetWidgetActive(cancel, !config.forceUpdate);
    // The configuration's own text wins; the built-in one stands in when it is empty.
    SetLabel(panelTips, config.content.empty() ? Text("updateTips") : config.content);
    SetLabel(BtnConfirmText, Text("btn_confirm_update"));
}

void UIInitLoading::ShowWaiting() { SetActive(waiting.Get(), true); }

void UIInitLoading::HideWaiting() { SetActive(waiting.Get(), false); }

void UIInitLoading::SetBar(float value) {
    if (auto* s = slider.Get()) s->SetValue(value);
}

// The slider is the only place the progress is kept, so a screen without one reads as 0.
float UIInitLoading::BarValue() const {
    auto* s = slider.Get();
    return s ? s->value() : 0.f;
}

void UIInitLoading::ShowBar(bool show) { SetWidgetActive(slider, show); }

// The quoted names are what templates refer to, odd spellings included; changing one breaks
// templates that use it. The callbacks are not listed, since code sets them at run time.
void UIInitLoading::Reflect(Engine::TypeBuilder<UIInitLoading>& b) {
    b.Field("slider", &UIInitLoading::slider)
        .Field("tipsPanel", &UIInitLoading::tipsPanel)
        .Field("panelTips", &UIInitLoading::panelTips)
        .Field("confirm", &UIInitLoading::confirm)
        .Field("cancel", &UIInitLoading::cancel)
        .Field("BtnConfirmText", &UIInitLoading::BtnConfirmText)
        .Field("textSliderValueShow", &UIInitLoading::textSliderValueShow)
        .Field("startLanguage", &UIInitLoading::startLanguage)
        .Field("languangeId", &UIInitLoading::languangeId)
        .Field("waiting", &UIInitLoading::waiting)
        .Field("status", &UIInitLoading::status)
        .Field("logo", &UIInitLoading::logo)
        .Field("bg", &UIInitLoading::bg)
        .Field("logoName", &UIInitLoading::logoName)
        .Field("logoSetNativeSize", &UIInitLoading::logoSetNativeSize)
        .Field("bgName", &UIInitLoading::bgName)
        .Field("bgSetNativeSize", &UIInitLoading::bgSetNativeSize);
}

}  // namespace Tovela
