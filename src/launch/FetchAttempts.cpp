#include "launch/FetchAttempts.h"

#include "launch/LaunchSettings.h"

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

}  // namespace Tovela
