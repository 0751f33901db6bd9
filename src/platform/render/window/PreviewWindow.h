// The desktop preview window (SDL2): the engine's screen shown in a window scaled to fit the
// desktop, the window's pointer and keyboard fed to the engine's input as a phone's touch screen
// and keyboard would feed it, and the mixer's sound on the desktop's audio device.
//
// Only the player's --window reaches this library; nothing else links SDL, so headless runs and
// tests never need a display.
//
// Input. Mouse buttons and motion become mouse input; touches on a touch screen become touches
// (the mouse events SDL makes up from them are left out, so a tap is not seen twice). Positions
// are turned into screen pixels from the lower-left corner, as the engine counts them, whatever
// the window's scale. Typed text goes to `Input::InjectText`, so the focused input field gets it;
// Backspace, Return and Tab arrive as "\b", "\n" and "\t".
//
// Closing the window (its close button, or the desktop asking it to close) is reported by
// `closed()`; the app decides what closing means.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"
#include "util/Result.h"

namespace Engine {

class PreviewWindow {
public:
    struct Options {
        int screenWidth = 1080;  // the engine's screen, in pixels
        int screenHeight = 1920;
        std::string title = "tovela-player";
    };

    ~PreviewWindow();
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    // Opens the window; without a display (or with a display SDL cannot use) the one-line reason.
    static Tovela::Result<std::unique_ptr<PreviewWindow>> Open(const Options& options);

    // The window's client size and its scale against the screen (<= 1).
    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }
    float scale() const { return scale_; }

    // Handles the window's pending events: input goes to the engine, a close request is noted.
    void PumpEvents();
    bool closed() const { return closed_; }

    // Shows an image of the screen's size: RGBA8, rows top-down. An image of another size (the
    // screen turned) resizes the window to match.
    void Present(const uint8_t* rgba, int width, int height);

    // The desktop's default audio device as a mixer output, or the reason it cannot be opened.
    // The output must be let go (the mixer shut down) before the window is.
    Tovela::Result<std::shared_ptr<AudioOutput>> OpenAudio();

private:
    PreviewWindow() = default;
    void Fit(int width, int height);

    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
    int screenWidth_ = 0, screenHeight_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    float scale_ = 1;
    bool closed_ = false;
};

}  // namespace Engine
