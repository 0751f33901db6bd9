// The request behind `AssetBundle::LoadFromFileAsync` / `LoadFromMemoryAsync`.
//
// A frame task awaits it (`co_await request;`) and reads `assetBundle()` afterwards. The bundle
// is opened at the start of the frame after the request was made (the engine's pump phase), so
// a request is never done in the frame that made it and is always done in the next one: frame
// tasks that await it resume in that next frame after the per-frame ticks. Opening reads only
// the archive's directory and index, so doing it on the main thread costs little; asset bytes
// are read when an asset is loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Ref.h"

namespace Engine {

class AssetBundle;

class AssetBundleCreateRequest : public AsyncOperation {
public:
    // The opened bundle, or nullptr before the request is done, after a failed open, or once the
    // bundle has been unloaded.
    AssetBundle* assetBundle() const { return bundle_.Get(); }
    // The file asked for; empty for a request from memory.
    const std::string& path() const { return path_; }

    // Opens every request still pending now. The engine's pump phase calls this at the start of
    // each frame; code that drives no frame loop may call it itself.
    static void CompletePending();

private:
    friend class AssetBundle;
    static std::shared_ptr<AssetBundleCreateRequest> Enqueue(std::string path,
                                                             std::vector<uint8_t> bytes,
                                                             bool fromMemory);
    void Complete();

    std::string path_;
    std::vector<uint8_t> bytes_;
    bool fromMemory_ = false;
    Ref<AssetBundle> bundle_;
};

}  // namespace Engine
