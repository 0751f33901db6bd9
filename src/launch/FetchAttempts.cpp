/*
 * Counts one file's failures by kind and answers each with a verdict. The caller reports a failure
 * through an `On...` method, then reads the warning flag, code or next wait it left. The total and
 * the mismatch count are not reset.
 */
#include "launch/FetchAttempts.h"

#include <algorithm>

#include "launch/LaunchSettings.h"
#include "platform/engine/Random.h"

namespace Tovela {

FetchAttempts::Verdict FetchAttempts::OnNetworkError() {
    ++attempts_;
    consecutiveHttp_ = 0;
    int every = LaunchSettings::Get().networkWarningEvery;
    warn_ = every > 0 && attempts_ % every == 0;
    return Verdict::Retry;
}

FetchAttempts::Verdict FetchAttempts::OnHttpError() {
    ++attempts_;
    warn_ = true;
    // Counts before comparing: with a limit of 3 the third error in a row gives up.
    if (++consecutiveHttp_ >= LaunchSettings::Get().maxConsecutiveHttpErrors) {
        failure_ = EUpdateError::NetError;
        return Verdict::GiveUp;
    }
    return Verdict::Retry;
}

FetchAttempts::Verdict FetchAttempts::OnMismatch() {
    ++attempts_;
    consecutiveHttp_ = 0;
    warn_ = true;
    // Compares before counting: with a limit of 3, three mismatches are retried and the fourth
    // gives up.
    if (mismatches_++ >= LaunchSettings::Get().maxDigestRetries) {
        failure_ = EUpdateError::MD5Error;
        return Verdict::GiveUp;
    }
    return Verdict::Retry;
}

FetchAttempts::Verdict FetchAttempts::OnUnreadableLocalFile() {
    ++attempts_;
    warn_ = true;
    failure_ = EUpdateError::NetError;
    return Verdict::GiveUp;
}

void FetchAttempts::OnProgress() { nextWait_ = -1; }

float FetchAttempts::NextNetworkWait() {
    const LaunchSettings& s = LaunchSettings::Get();
    const float longest = std::max(0.f, s.retryLongestWaitSeconds);
    const float due = std::min(nextWait_ < 0 ? s.retryFirstWaitSeconds : nextWait_, longest);
    // The undithered wait is stored: 0.5 first and 30 longest give 0.5, 1, 2, 4, 8, 16, 30.
    nextWait_ = std::min(due * 2, longest);
    const float jitter = std::clamp(s.retryJitter, 0.f, 1.f);
    return due * (1.f - jitter * Engine::Random::value());
}

}  // namespace Tovela
