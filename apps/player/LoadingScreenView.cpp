#include "LoadingScreenView.h"

#include <cstdio>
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

LoadingScreenView::LoadingScreenView(GameLaunch* launch, double autoConfirmSeconds, bool tty)
    : launch_(launch), autoConfirm_(autoConfirmSeconds), tty_(tty) {
    hook_ = Engine::Runtime::Get().AddFrameHook(Engine::FramePhase::EndOfFrame, [this] { Refresh(); });
}

LoadingScreenView::~LoadingScreenView() {
    Engine::Runtime::Get().RemoveFrameHook(hook_);
    EndBarLine();
}

void LoadingScreenView::EndBarLine() {
    if (barLineOpen_ && tty_) std::printf("\n");
    barLineOpen_ = false;
    std::fflush(stdout);
}

void LoadingScreenView::PrintBar(const std::string& label, float value, const std::string& status) {
    constexpr int kWidth = 30;
    int filled = static_cast<int>(value * kWidth + 0.5f);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::string line = "[" + bar + "] " + label + (status.empty() ? "" : "  " + status);
    if (line == lastBar_) return;
    lastBar_ = line;
    if (tty_) {
        std::printf("\r%-78s", line.c_str());
        barLineOpen_ = true;
    } else {
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
}

void LoadingScreenView::Refresh() {
    GameLaunch* launch = launch_.Get();
    if (!launch) return;
    UIInitLoading* ui = launch->uiLoading.Get();
    barValue_ = -1;
    if (!ui || !Shown(ui->gameObject())) return;
    // The frame the loading screen is made, it still shows the template as stored; its own
    // first frame sets the real initial state.
    if (seenFrame_ < 0) seenFrame_ = Engine::Time::frameCount();
    if (Engine::Time::frameCount() == seenFrame_) return;

    bool waiting = ui->waiting && Shown(ui->waiting.Get());
    if (waiting && !waitingShown_) {
        EndBarLine();
        std::printf("[loading] waiting for the update server...\n");
        std::fflush(stdout);
    }
    waitingShown_ = waiting;

    std::string status = TextOf(ui->status);
    Engine::Slider* slider = ui->slider.Get();
    barValue_ = slider && Shown(slider->gameObject()) ? slider->value() : -1;
    if (slider && Shown(slider->gameObject())) {
        PrintBar(TextOf(ui->textSliderValueShow), slider->value(), status);
    } else if (!status.empty() && status != lastStatus_) {
        EndBarLine();
        std::printf("[loading] %s\n", status.c_str());
    }
    lastStatus_ = status;

    bool panel = ui->tipsPanel && Shown(ui->tipsPanel.Get());
    if (panel && !panelShown_) {
        EndBarLine();
        ++panelsShown_;
        lastPanel_ = TextOf(ui->panelTips);
        bool canCancel = ui->cancel && Shown(ui->cancel->gameObject());
        std::printf("[panel] %s  [%s]%s\n", lastPanel_.c_str(), TextOf(ui->BtnConfirmText).c_str(),
                    canCancel ? " [cancel]" : "");
        std::fflush(stdout);
        panelSince_ = Engine::Time::realtimeSinceStartupAsDouble();
    }
    panelShown_ = panel;
    if (panel && autoConfirm_ >= 0 &&
        Engine::Time::realtimeSinceStartupAsDouble() - panelSince_ >= autoConfirm_) {
        std::printf("[panel] confirm pressed\n");
        std::fflush(stdout);
        panelShown_ = false;
        if (ui->confirm) ui->confirm->onClick.Invoke();
        else ui->OnClickConfirm();
    }
}

namespace {

// On a terminal the bar is redrawn in place; a log line must start below it, not after it.
class BelowTheBar : public Engine::TerminalSink {
public:
    BelowTheBar(LoadingScreenView& view, Engine::LogLevel minimum)
        : TerminalSink(minimum), view_(view), minimum_(minimum) {}
    void Write(Engine::LogLevel level, std::string_view line) override {
        if (level < minimum_) return;
        view_.BreakBarLine();
        TerminalSink::Write(level, line);
    }

private:
    LoadingScreenView& view_;
    Engine::LogLevel minimum_;
};

}  // namespace

void UseTerminalBelowTheBar(LoadingScreenView& view, Engine::LogLevel minimum) {
    Engine::Log::ClearSinks();
    Engine::Log::AddSink(std::make_shared<BelowTheBar>(view, minimum));
}

}  // namespace Tovela::Player
