// Shows on the terminal what the loading screen shows: the progress bar with its own label
// ("45%(0.50MB/1.00MB)") and the status line, the waiting indicator, and the tips panel (the
// network-error panel with its retry, the app-update prompt). A headless run has nobody to press
// the panel's confirm button, so the view presses it after a pause, as a patient player would.
#pragma once

#include <memory>
#include <string>

#include "PlayerTerminal.h"
#include "platform/engine/Ref.h"

namespace Tovela {
class GameLaunch;
class UIInitLoading;
}  // namespace Tovela

namespace Tovela::Player {

class LoadingScreenView {
public:
    // autoConfirmSeconds < 0: never press confirm. Everything the view prints goes to `terminal`.
    LoadingScreenView(GameLaunch* launch, double autoConfirmSeconds, std::shared_ptr<PlayerTerminal> terminal);
    ~LoadingScreenView();

    // Called once per frame, after the frame's logic.
    void Refresh();
    // Ends a bar line left open for redrawing, so that other output starts below it.
    void BreakBarLine() { terminal_->EndBarLine(); }
    const std::shared_ptr<PlayerTerminal>& terminal() const { return terminal_; }
    int panelsShown() const { return panelsShown_; }
    // The progress bar is up, not yet full, and counts bytes ("45%(0.50MB/1.00MB)"): a download
    // is under way. The first-start copy's bar shows a plain percentage.
    bool downloading() const {
        return barValue_ >= 0 && barValue_ < 1 && barLabel_.find('(') != std::string::npos &&
               barLabel_.find('/') != std::string::npos;
    }
    const std::string& lastPanelText() const { return lastPanel_; }

private:
    void PrintBar(const std::string& label, float value, const std::string& status);

    Engine::Ref<GameLaunch> launch_;
    double autoConfirm_;
    std::shared_ptr<PlayerTerminal> terminal_;
    int hook_ = 0;
    std::string lastBar_;
    bool waitingShown_ = false;
    bool panelShown_ = false;
    double panelSince_ = 0;
    std::string lastPanel_;
    std::string lastStatus_;
    int panelsShown_ = 0;
    long long seenFrame_ = -1;
    float barValue_ = -1;  // the bar's value while it is shown, else -1
    std::string barLabel_;
};

}  // namespace Tovela::Player
