#include "platform/render/window/PreviewWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "platform/ui/Input.h"

namespace Engine {

namespace {

// What the device may hold ahead of the speaker: about a tenth of a second keeps the sound
// close to the picture and still absorbs a slow frame.
constexpr Uint32 kQueuedBytesLimit = 4800 * 2 * sizeof(float);
// A device that stops taking sound (unplugged, suspended) must not hold the mixer forever: a
// block that waits this long is dropped.
constexpr auto kLongestWait = std::chrono::milliseconds(500);

class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput(SDL_AudioDeviceID device, std::string name) : device_(device), name_(std::move(name)) {}
    ~SdlAudioOutput() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void Write(const float* samples, size_t frames) override {
        const auto start = std::chrono::steady_clock::now();
        while (SDL_GetQueuedAudioSize(device_) > kQueuedBytesLimit) {
            if (std::chrono::steady_clock::now() - start > kLongestWait) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        SDL_QueueAudio(device_, samples, static_cast<Uint32>(frames * 2 * sizeof(float)));
    }
    std::string Describe() const override { return "the sound device " + name_; }

private:
    SDL_AudioDeviceID device_;
    std::string name_;
};

int EngineButton(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

}  // namespace

struct PreviewWindow::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    std::map<SDL_FingerID, int> fingers;  // SDL's finger ids to the engine's small ones

    ~Sdl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

PreviewWindow::~PreviewWindow() {
    sdl_.reset();
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

Tovela::Result<std::unique_ptr<PreviewWindow>> PreviewWindow::Open(const Options& options) {
    using R = Tovela::Result<std::unique_ptr<PreviewWindow>>;
    // A tap on a touch screen is a touch; the mouse events SDL would add for it are not wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    const bool named = set("SDL_VIDEODRIVER");
    if (!named && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        return R::Fail("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)");
    // An X desktop without Wayland: asking for X directly spares the failing Wayland probe and
    // its complaint on the terminal.
    if (!named && !set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string why = SDL_GetError();
        SDL_Quit();
        return R::Fail("no display to open a window on (" + why + ")");
    }
    // SDL may settle for a driver that draws nowhere; nobody would see that window, so it
    // counts as no display unless it was asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !named) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return R::Fail("no display to open a window on (the desktop named by DISPLAY or WAYLAND_DISPLAY cannot be used)");
    }
    std::unique_ptr<PreviewWindow> w(new PreviewWindow());
    w->sdl_ = std::make_unique<Sdl>();
    w->screenWidth_ = std::max(1, options.screenWidth);
    w->screenHeight_ = std::max(1, options.screenHeight);
    w->Fit(w->screenWidth_, w->screenHeight_);
    w->sdl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w->windowWidth_, w->windowHeight_, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!w->sdl_->window) return R::Fail(std::string("cannot open a window: ") + SDL_GetError());
    w->sdl_->renderer = SDL_CreateRenderer(w->sdl_->window, -1, 0);
    if (!w->sdl_->renderer) w->sdl_->renderer = SDL_CreateRenderer(w->sdl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->sdl_->renderer) return R::Fail(std::string("cannot draw into the window: ") + SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_StartTextInput();
    return R(std::move(w));
}

void PreviewWindow::Fit(int width, int height) {
    // The screen scaled down (never up) to fit the desktop's usable area, with a margin for
    // the window's frame.
    SDL_Rect usable{0, 0, width, height};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    float fit = std::min(static_cast<float>(usable.w) * 0.95f / static_cast<float>(width),
                         static_cast<float>(usable.h) * 0.9f / static_cast<float>(height));
    scale_ = std::clamp(fit, 0.05f, 1.f);
    windowWidth_ = std::max(1, static_cast<int>(static_cast<float>(width) * scale_ + 0.5f));
    windowHeight_ = std::max(1, static_cast<int>(static_cast<float>(height) * scale_ + 0.5f));
}

void PreviewWindow::PumpEvents() {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(sdl_->window, &ww, &wh);
    // The picture fills the window, so a window point maps onto the screen by the two ratios.
    auto toScreen = [&](int x, int y) {
        return Vector2{(static_cast<float>(x) + 0.5f) * static_cast<float>(screenWidth_) / static_cast<float>(ww),
                       static_cast<float>(screenHeight_) -
                           (static_cast<float>(y) + 0.5f) * static_cast<float>(screenHeight_) / static_cast<float>(wh)};
    };
    auto fingerOf = [&](SDL_FingerID id) {
        auto it = sdl_->fingers.find(id);
        if (it != sdl_->fingers.end()) return it->second;
        int next = 0;
        for (bool used = true; used; ++next) {
            used = false;
            for (const auto& [_, engineId] : sdl_->fingers) used = used || engineId == next;
            if (!used) break;
        }
        sdl_->fingers[id] = next;
        return next;
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SDL_GetWindowSize(sdl_->window, &ww, &wh);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) Input::InjectMouseMove(toScreen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = EngineButton(e.button.button);
            if (e.button.which == SDL_TOUCH_MOUSEID || button < 0) break;
            Input::InjectMouseMove(toScreen(e.button.x, e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) Input::InjectMouseDown(button);
            else Input::InjectMouseUp(button);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Vector2 at{e.tfinger.x * static_cast<float>(screenWidth_), (1 - e.tfinger.y) * static_cast<float>(screenHeight_)};
            int id = fingerOf(e.tfinger.fingerId);
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            Input::InjectTouch(id, phase, at);
            if (e.type == SDL_FINGERUP) sdl_->fingers.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_TEXTINPUT: Input::InjectText(e.text.text); break;
        case SDL_KEYDOWN:
            // Keys that edit rather than type come as key presses, not text.
            switch (e.key.keysym.sym) {
            case SDLK_BACKSPACE: Input::InjectText("\b"); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: Input::InjectText("\n"); break;
            case SDLK_TAB: Input::InjectText("\t"); break;
            default: break;
            }
            break;
        default: break;
        }
    }
}

void PreviewWindow::Present(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return;
    if (width != screenWidth_ || height != screenHeight_) {
        // The screen turned (or changed): the window takes the new shape at the same fit.
        screenWidth_ = width;
        screenHeight_ = height;
        Fit(width, height);
        SDL_SetWindowSize(sdl_->window, windowWidth_, windowHeight_);
    }
    if (!sdl_->texture || sdl_->textureWidth != width || sdl_->textureHeight != height) {
        if (sdl_->texture) SDL_DestroyTexture(sdl_->texture);
        // RGBA32 names the byte order in memory, which is the frame's on every host.
        sdl_->texture = SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!sdl_->texture) return;
        sdl_->textureWidth = width;
        sdl_->textureHeight = height;
    }
    SDL_UpdateTexture(sdl_->texture, nullptr, rgba, width * 4);
    SDL_RenderClear(sdl_->renderer);
    SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
    SDL_RenderPresent(sdl_->renderer);
}

Tovela::Result<std::shared_ptr<AudioOutput>> PreviewWindow::OpenAudio() {
    using R = Tovela::Result<std::shared_ptr<AudioOutput>>;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return R::Fail(std::string("no sound device (") + SDL_GetError() + ")");
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return R::Fail("no sound device (" + why + ")");
    }
    SDL_PauseAudioDevice(device, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    return R(std::make_shared<SdlAudioOutput>(device, std::string(driver ? driver : "?") + " default output"));
}

}  // namespace Engine
