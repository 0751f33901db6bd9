/*
 * Collects the pictures wanted of each frame and renders that frame at most once, however many
 * takers it has. AfterFrame gathers the one-time shots that are due, adds the periodic shot and
 * the window, and hands them all the same rendered frame. The flags in taken_ carry the state from
 * frame to frame, and Finish reads them to name the shots that never came due. OpenWindow has to
 * succeed before WindowSound can give a device.
 */
#include "PlayerPictures.h"

#include <cstdio>
#include <filesystem>

#include "platform/render/Frame.h"
#include "platform/render/Png.h"
#include "platform/render/SoftwareRenderer.h"
#include "platform/render/window/PreviewWindow.h"

namespace Tovela::Player {

namespace fs = std::filesystem;

// taken_ runs parallel to options_.screenshotsAt, one flag per entry. The options are held by
// value, so the indices stay matched for the whole run.
PlayerPictures::PlayerPictures(const PlayerOptions& options)
    : options_(options), taken_(options.screenshotsAt.size(), false) {}

// Defined here because the header only forward-declares the renderer, frame and window types, and
// unique_ptr needs them complete to delete them.
PlayerPictures::~PlayerPictures() = default;

bool PlayerPictures::OpenWindow() {
    // No window asked for counts as success, so false means a real failure.
    if (!options_.window) return true;
    Engine::PreviewWindow::Options o;
    o.screenWidth = options_.screenWidth;
    o.screenHeight = options_.screenHeight;
    auto opened = Engine::PreviewWindow::Open(o);
    if (!opened) {
        std::fprintf(stderr, "tovela-player: --window: %s\n", opened.error().c_str());
        return false;
    }
    window_ = std::move(opened).value();
    return true;
}

std::shared_ptr<Engine::AudioOutput> PlayerPictures::WindowSound() {
    if (!window_) return nullptr;
    auto device = window_->OpenAudio();
    if (!device) {
        std::printf("tovela-player: --window: %s; the run is silent\n", device.error().c_str());
        return nullptr;
    }
    return std::move(device).value();
}

void PlayerPictures::BeforeFrame() {
    if (window_) window_->PumpEvents();
}

bool PlayerPictures::closed() const { return window_ && window_->closed(); }

void PlayerPictures::AfterFrame(long long frame) {
    lastFrame_ = frame;
    // Testing for a positive interval first keeps the modulo from dividing by zero. An interval of
    // 10 picks frames 10, 20, 30.
    bool every = options_.screenshotEvery > 0 && frame % options_.screenshotEvery == 0;
    // The shots of this frame: by number, or the download's first frame under way.
    std::vector<size_t> due;
    // The download callback is asked at most once a frame, and only while a download shot is still
    // untaken, so several such shots get the same answer.
    bool downloading = false, asked = false;
    for (size_t i = 0; i < options_.screenshotsAt.size(); ++i) {
        const auto& shot = options_.screenshotsAt[i];
        if (taken_[i]) continue;
        if (shot.download && !asked) {
            downloading = downloading_ && downloading_();
            asked = true;
        }
        if (shot.download ? downloading : shot.frame == frame) due.push_back(i);
    }
    if (!window_ && !every && due.empty()) return;
    if (!renderer_) {
        renderer_ = std::make_unique<Engine::SoftwareRenderer>();
        frame_ = std::make_unique<Engine::Frame>();
    }
    renderer_->Render(*frame_);
    for (size_t i : due) {
        // Marked before the write, so a shot that cannot be written is neither tried again nor
        // listed by Finish.
        taken_[i] = true;
        Write(*frame_, frame, options_.screenshotsAt[i].path);
    }
    if (every) {
        char name[32];
        // Zero padding makes the names sort in frame order: frame 120 becomes frame-000120.png.
        std::snprintf(name, sizeof name, "frame-%06lld.png", frame);
        Write(*frame_, frame, (fs::path(options_.screenshotDir) / name).string());
    }
    if (window_) {
        // The window shows straight colour over nothing, as the phone's screen does.
        std::vector<uint8_t> pixels = frame_->ToStraightRgba();
        window_->Present(pixels.data(), frame_->width, frame_->height);
    }
}

void PlayerPictures::Write(const Engine::Frame& frame, long long number, const std::string& path) {
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    Tovela::Status st = Engine::WritePng(frame, path);
    if (!st) {
        std::printf("tovela-player: frame %lld: cannot write the screenshot %s: %s\n", number, path.c_str(),
                    st.error().c_str());
        return;
    }
    ++written_;
    std::printf("tovela-player: frame %lld: screenshot %s\n", number, path.c_str());
}

void PlayerPictures::Finish() {
    for (size_t i = 0; i < options_.screenshotsAt.size(); ++i) {
        const auto& shot = options_.screenshotsAt[i];
        if (taken_[i]) continue;
        if (shot.download)
            std::printf("tovela-player: no screenshot %s: the loading screen never showed a download under way\n",
                        shot.path.c_str());
        else
            std::printf("tovela-player: no screenshot %s: the run ended after %lld frames, before frame %lld\n",
                        shot.path.c_str(), lastFrame_, shot.frame);
    }
}

void PlayerPictures::CloseWindow() { window_.reset(); }

}  // namespace Tovela::Player
