// Screenshots asked for by the running app: `CaptureScreenshot(path)` takes a picture of the
// frame in progress once it is complete (after every tick and tween of the frame, as a phone
// captures what it is about to show) and writes it to `path` as a PNG file.
//
// Nothing is drawn until a screenshot is asked for: the end-of-frame hook is added by the first
// request. A picture that cannot be written is reported by one error line naming the file, and
// the app goes on. Requests still waiting when the engine is reset are dropped.
//
// The path is taken as it is; callers that hold a path from outside (a script) check it first.
#pragma once

#include <string>

#include "util/Result.h"

namespace Engine {

class ScreenCapture {
public:
    static void CaptureScreenshot(const std::string& path);
    // Requests that wait for the end of the frame.
    static size_t pending();
    // Pictures written since the process started, and the last file written.
    static int written();
    static const std::string& lastWritten();
};

}  // namespace Engine
