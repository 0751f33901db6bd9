// What the player shows of the screen: the screenshots of --screenshot-at and
// --screenshot-every, and the desktop preview window of --window. A frame is drawn only when one
// of them wants it, so a run without them draws nothing.
#pragma once

#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "PlayerOptions.h"
#include "platform/audio/AudioOutput.h"

namespace Engine {
class PreviewWindow;
class SoftwareRenderer;
struct Frame;
}

namespace Tovela::Player {

class PlayerPictures {
public:
    explicit PlayerPictures(const PlayerOptions& options);
    ~PlayerPictures();

    // Opens the window when --window asks for it; false with the one-line reason printed.
    bool OpenWindow();
    // The desktop's sound device for the mixer (null without a window, or without a device,
    // which is said in one line).
    std::shared_ptr<Engine::AudioOutput> WindowSound();

    // Answers whether the loading screen shows a download under way (for --screenshot-at download:).
    void WatchDownload(std::function<bool()> downloading) { downloading_ = std::move(downloading); }

    // Before each frame: the window's input reaches the engine.
    void BeforeFrame();
    // After frame `frame` (1-based): the screenshots due are written, the window shows it.
    void AfterFrame(long long frame);
    // The window was closed.
    bool closed() const;
    // At the end of the run: says which --screenshot-at frames never came.
    void Finish();
    // Closes the window (after the mixer has let go of its sound).
    void CloseWindow();

    int written() const { return written_; }

private:
    void Write(const Engine::Frame& frame, long long number, const std::string& path);

    PlayerOptions options_;
    std::unique_ptr<Engine::SoftwareRenderer> renderer_;
    std::unique_ptr<Engine::Frame> frame_;
    std::unique_ptr<Engine::PreviewWindow> window_;
    std::function<bool()> downloading_;
    std::vector<bool> taken_;  // per --screenshot-at
    int written_ = 0;
    long long lastFrame_ = 0;
};

}  // namespace Tovela::Player
