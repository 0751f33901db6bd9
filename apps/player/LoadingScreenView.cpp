/*
 * Mirrors the loading screen's widgets to the terminal. A hook at the end of each frame calls
 * Refresh, which reads the widgets afresh and compares them with what the previous call
 * remembered, so a line appears when something changes and not on every frame. The same pass
 * counts the panels, times the open one and confirms it once the pause has run out.
 */
#include "LoadingScreenView.h"

#include <memory>

#include "launch/GameLaunch.h"
#include "launch/UIInitLoading.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Tovela::Player {

namespace {
bool Shown(Engine::GameObject* go) { return go && go->activeInHierarchy(); }

std::string TextOf(const Engine::Ref<Engine::Text>& t) { return t ? t->text() : std::string(); }
}  // namespace

LoadingScreenView::LoadingScreenView(GameLaunch* launch, double autoConfirmSeconds,
                                     std::shared_ptr<PlayerTerminal> terminal)
    : launch_(launch), autoConfirm_(autoConfirmSeconds), terminal_(std::move(terminal)) {
    // The hook captures this, so the destructor has to remove it before the object goes away.
    hook_ = Engine::Runtime::Get().AddFrameHook(Engine::FramePhase::EndOfFrame, [this] { Refresh(); });
}

LoadingScreenView::~LoadingScreenView() {
    Engine::Runtime::Get().RemoveFrameHook(hook_);
    terminal_->EndBarLine();
}

void LoadingScreenView::PrintBar(const std::string& label, float value, const std::string& status) {
    constexpr int kWidth = 30;
    // Adding 0.5 rounds to the nearest cell: 0.25 gives 7.5 + 0.5 = 8 marks and 22 dots.
    int filled = static_cast<int>(value * kWidth + 0.5f);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::string line = "[" + bar + "] " + label + (status.empty() ? "" : "  " + status);
    if (line == lastBar_) return;
    lastBar_ = line;
    terminal_->Bar(line);
}

void LoadingScreenView::Refresh() {
    GameLaunch* launch = launch_.Get();
    if (!launch) return;
    UIInitLoading* ui = launch->uiLoading.Get();
    // Cleared ahead of the checks below, so downloading() turns false once the screen is gone or
    // hidden.
    barValue_ = -1;
    if (!ui || !Shown(ui->gameObject())) return;
    // The frame the loading screen is made, it still shows the template as stored; its own
    // first frame sets the real initial state.
    if (seenFrame_ < 0) seenFrame_ = Engine::Time::frameCount();
    if (Engine::Time::frameCount() == seenFrame_) return;

    bool waiting = ui->waiting && Shown(ui->waiting.Get());
    if (waiting && !waitingShown_) terminal_->Line("[loading] waiting for the update server...");
    waitingShown_ = waiting;

    std::string status = TextOf(ui->status);
    Engine::Slider* slider = ui->slider.Get();
    barValue_ = slider && Shown(slider->gameObject()) ? slider->value() : -1;
    barLabel_ = barValue_ >= 0 ? TextOf(ui->textSliderValueShow) : "";
    // With a bar up, the status travels in the bar's line; without one it is printed by itself,
    // and only when it differs from the last.
    if (slider && Shown(slider->gameObject())) {
        PrintBar(TextOf(ui->textSliderValueShow), slider->value(), status);
    } else if (!status.empty() && status != lastStatus_) {
        terminal_->Line("[loading] " + status);
    }
    lastStatus_ = status;

    bool panel = ui->tipsPanel && Shown(ui->tipsPanel.Get());
    if (panel && !panelShown_) {
        ++panelsShown_;
        lastPanel_ = TextOf(ui->panelTips);
        bool canCancel = ui->cancel && Shown(ui->cancel->gameObject());
        terminal_->Line("[panel] " + lastPanel_ + "  [" + TextOf(ui->BtnConfirmText) + "]" + (canCancel ? " [cancel]" : ""));
        panelSince_ = Engine::Time::realtimeSinceStartupAsDouble();
    }
    panelShown_ = panel;
    if (panel && autoConfirm_ >= 0 &&
        Engine::Time::realtimeSinceStartupAsDouble() - panelSince_ >= autoConfirm_) {
        terminal_->Line("[panel] confirm pressed");
        // Forgetting the panel makes one that is still up, or up again, on the next frame count as
        // new: it is printed again and its pause starts over.
        panelShown_ = false;
        if (ui->confirm) ui->confirm->onClick.Invoke();
        else ui->OnClickConfirm();
    }
}

}  // namespace Tovela::Player
