// An asynchronous open of a local bundle file. When its request is done, `Advance` stores the
// opened bundle (none when the file could not be opened) and the manager registers it.
#pragma once

#include <memory>
#include <string>

#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/AssetBundleCreateRequest.h"
#include "platform/engine/Ref.h"
#include "resources/AssetBundleLoadOperation.h"

namespace Tovela {

class AssetBundleLoadAssetOperation : public AssetBundleLoadOperation {
public:
    AssetBundleLoadAssetOperation(std::string bundleName,
                                  std::shared_ptr<Engine::AssetBundleCreateRequest> request,
                                  std::string requesterName)
        : AssetBundleName(std::move(bundleName)),
          m_Request(std::move(request)),
          RequesterName(std::move(requesterName)) {}

    bool Advance() override {
        if (m_Request && m_Request->IsDone()) {
            assetBundle = m_Request->assetBundle();
            return false;
        }
        return true;
    }
    bool IsDone() const override { return m_Request && m_Request->IsDone(); }

    std::string AssetBundleName;
    std::shared_ptr<Engine::AssetBundleCreateRequest> m_Request;
    Engine::Ref<Engine::AssetBundle> assetBundle;
    std::string RequesterName;
};

}  // namespace Tovela
