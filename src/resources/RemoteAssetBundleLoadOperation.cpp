/*
 * Drives a bundle download one step per Advance call, where true means keep stepping and false
 * means the bytes have arrived. Failed requests are replaced by new ones for the same URL, with
 * `retryAt_` switching between -1 and the time the next request is due.
 */
#include "resources/RemoteAssetBundleLoadOperation.h"

#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace Tovela {

std::shared_ptr<RemoteAssetBundleLoadOperation> RemoteAssetBundleLoadOperation::Start(
    std::string bundleName, std::string requesterName, std::string url) {
    auto request = Engine::WebRequest::Get(url);
    request->SendWebRequest();
    return std::make_shared<RemoteAssetBundleLoadOperation>(std::move(bundleName), std::move(request),
                                                            std::move(requesterName), std::move(url));
}

bool RemoteAssetBundleLoadOperation::Advance() {
    if (!m_Request) return true;
    // Errors are tested before IsDone because a failed request also counts as done and would
    // otherwise hand over its data as the bundle.
    if (m_Request->isHttpError() || m_Request->isNetworkError()) {
        const double now = Engine::Time::timeAsDouble();
        if (retryAt_ < 0) {
            // A failure seen at 10.0 with 0.15 drawn sets 10.15; later frames change nothing until
            // the clock reaches that time.
            retryAt_ = now + Engine::Random::Range(kRetryMinSeconds, kRetryMaxSeconds);
        } else if (now >= retryAt_) {
            retryAt_ = -1;
            auto request = Engine::WebRequest::Get(loadUrl);
            request->SendWebRequest();
            m_Request = std::move(request);
            ++requestCount_;
        }
        return true;
    }
    if (m_Request->IsDone()) {
        bytes = m_Request->TakeData();
        return false;
    }
    return true;
}

}  // namespace Tovela
