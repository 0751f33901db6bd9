// The retry budget of one file in one run. Network failures (no connection, time-out, reset)
// retry without limit, with a warning every few attempts so a stuck download shows in the log,
// and wait longer each time (from about 0.5 s, doubling, at most 30 s, with random jitter; the
// settings are in LaunchSettings): a CDN in trouble is not met by every phone at once, again
// and again. Any byte of progress starts the waits over.
// HTTP errors (status >= 400) end the file after a run of them, so a file the server never
// published cannot freeze the progress bar forever. Bytes that do not match their record are
// fetched again a few times, then the file counts as failed. A file read from the package that
// cannot be read fails at once: a missing local file does not come back by waiting.
#pragma once

#include <string>

#include "launch/EUpdateError.h"

namespace Tovela {

class FetchAttempts {
public:
    enum class Verdict { Retry, GiveUp };

    Verdict OnNetworkError();
    Verdict OnHttpError();
    Verdict OnMismatch();
    Verdict OnUnreadableLocalFile();
    // The failed attempt received bytes: the next network wait is the first one again.
    void OnProgress();
    // The wait before the next network-error retry, in seconds; each call doubles the next.
    float NextNetworkWait();

    // True when the failure just counted is one the log should mention.
    bool ShouldWarn() const { return warn_; }
    // The code to report after a GiveUp.
    EUpdateError failure() const { return failure_; }
    int attempts() const { return attempts_; }

private:
    int attempts_ = 0;
    int consecutiveHttp_ = 0;
    int mismatches_ = 0;
    bool warn_ = false;
    float nextWait_ = -1;  // -1: the first wait
    EUpdateError failure_ = EUpdateError::None;
};

}  // namespace Tovela
