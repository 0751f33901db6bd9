// The request behind `AssetBundle::LoadFromFileAsync` / `LoadFromMemoryAsync`.
//
// A frame task awaits it (`co_await request;`) and reads `assetBundle()` afterwards. The bundle
// is opened at the start of the frame after the request was made (the engine's pump phase), so
// a request is never done in the frame that made it and is always done in the next one: frame
// tasks that await it resume in that next frame after the per-frame ticks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace Engine {

class AssetBundle;

class AssetBundleCreateRequest {
public:
    bool IsDone() const { return done_; }
    float progress() const { return done_ ? 1.f : 0.f; }
    // The opened bundle, or nullptr before the request is done, after a failed open, or once the
    // bundle has been unloaded.
    AssetBundle* assetBundle() const { return bundle_.Get(); }
    const std::string& path() const { return path_; }

    // Opens every request still pending now. The engine calls this at the start of each frame;
    // tests that drive no frame loop may call it themselves.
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
    bool done_ = false;
    Ref<AssetBundle> bundle_;
};

}  // namespace Engine
