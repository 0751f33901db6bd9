/*
 * Queues screenshot paths and serves them from a hook at the end of the frame. The queue, the hook
 * flag and the results live in one function-local state that the requests, the hooks and the
 * getters share.
 */
#include "platform/render/ScreenCapture.h"

#include <filesystem>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/render/Png.h"
#include "platform/render/SoftwareRenderer.h"

namespace Engine {

namespace {

struct State {
    std::vector<std::string> pending;
    bool hooked = false;
    int written = 0;
    std::string lastWritten;
};

State& S() {
    static State s;
    return s;
}

void WritePending() {
    State& s = S();
    if (s.pending.empty()) return;
    std::vector<std::string> paths;
    // Taking the list out first empties the queue before rendering, so a request made meanwhile
    // waits for the next run. One rendered frame then serves all the paths taken.
    paths.swap(s.pending);
    SoftwareRenderer renderer;
    Frame frame = renderer.Render();
    for (const std::string& path : paths) {
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // The error code goes unchecked because a missing folder makes WritePng fail, which is
        // reported below.
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        Tovela::Status st = WritePng(frame, path);
        if (!st) {
            Log::Error("ScreenCapture: cannot write the screenshot " + path + ": " + st.error());
            continue;
        }
        ++s.written;
        s.lastWritten = path;
    }
}

}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& path) {
    State& s = S();
    // Hooks are added once; a second registration would run WritePending twice a frame.
    if (!s.hooked) {
        s.hooked = true;
        auto& rt = Runtime::Get();
        rt.AddFrameHook(FramePhase::EndOfFrame, WritePending);
        rt.AddFrameHook(FramePhase::Reset, [] { S().pending.clear(); });
    }
    s.pending.push_back(path);
}

size_t ScreenCapture::pending() { return S().pending.size(); }
int ScreenCapture::written() { return S().written; }
const std::string& ScreenCapture::lastWritten() { return S().lastWritten; }

}  // namespace Engine
