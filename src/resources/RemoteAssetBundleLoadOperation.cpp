#include "resources/RemoteAssetBundleLoadOperation.h"

#include "launch/UpdateManager.h"
#include "platform/engine/Random.h"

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
    if (m_Request->isHttpError() || m_Request->isNetworkError()) {
        if (!retryPending_) {
            retryPending_ = true;
            UpdateManager::Instance()->StartTask(Retry(weak_from_this()));
        }
        return true;
    }
    if (m_Request->IsDone()) {
        bytes = m_Request->TakeData();
        return false;
    }
    return true;
}

Engine::Task RemoteAssetBundleLoadOperation::Retry(std::weak_ptr<RemoteAssetBundleLoadOperation> operation) {
    co_await Engine::WaitForSeconds(Engine::Random::Range(kRetryMinSeconds, kRetryMaxSeconds));
    auto self = operation.lock();
    if (!self) co_return;
    auto request = Engine::WebRequest::Get(self->loadUrl);
    request->SendWebRequest();
    self->m_Request = std::move(request);
    self->retryPending_ = false;
    ++self->requestCount_;
}

}  // namespace Tovela
