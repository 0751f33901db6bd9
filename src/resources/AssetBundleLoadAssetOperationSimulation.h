// The local open as a development build without bundles sees it: done at once.
#pragma once

#include "resources/AssetBundleLoadOperation.h"

namespace Tovela {

class AssetBundleLoadAssetOperationSimulation : public AssetBundleLoadOperation {
public:
    bool Advance() override { return false; }
    bool IsDone() const override { return true; }
};

}  // namespace Tovela
