// A download of a bundle's bytes from the remote asset server.
//
// The operation counts as done as soon as its current request ends, successfully or not, so a
// frame task awaiting it goes on at once and finds `bytes` set or none. A failed request is
// meanwhile retried in the background after 0.11-0.22 s, without limit, and the operation stays
// in progress (its bundle stays in the manager's downloading list) until one request succeeds.
// The retry wait is counted on the engine's scaled clock by the manager's per-frame step, so it
// needs no component to run on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/WebRequest.h"
#include "resources/AssetBundleLoadOperation.h"

namespace Tovela {

class RemoteAssetBundleLoadOperation : public AssetBundleLoadOperation,
                                       public std::enable_shared_from_this<RemoteAssetBundleLoadOperation> {
public:
    RemoteAssetBundleLoadOperation(std::string bundleName, std::shared_ptr<Engine::WebRequest> request,
                                   std::string requesterName, std::string url)
        : AssetBundleName(std::move(bundleName)),
          m_Request(std::move(request)),
          RequesterName(std::move(requesterName)),
          loadUrl(std::move(url)) {}

    // Sends the first GET of `url` and wraps it.
    static std::shared_ptr<RemoteAssetBundleLoadOperation> Start(std::string bundleName,
                                                                 std::string requesterName,
                                                                 std::string url);

    bool Advance() override;
    bool IsDone() const override { return m_Request && m_Request->IsDone(); }

    static constexpr float kRetryMinSeconds = 0.11f;
    static constexpr float kRetryMaxSeconds = 0.22f;

    std::string AssetBundleName;
    std::shared_ptr<Engine::WebRequest> m_Request;
    std::string RequesterName;
    std::optional<std::vector<uint8_t>> bytes;
    std::string loadUrl;

    // Requests sent so far, the first one included.
    int requestCount() const { return requestCount_; }

private:
    // One retry per failed request: the failed request stays current (and in error) for every
    // frame of the wait, and starting a retry on each of them would fire a burst of requests.
    // Negative while no retry is due.
    double retryAt_ = -1;
    int requestCount_ = 1;
};

}  // namespace Tovela
