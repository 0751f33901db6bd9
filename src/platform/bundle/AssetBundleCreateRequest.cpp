/*
 * Queues requests to open a bundle and completes them in a batch from a frame hook. A new request
 * stores its path or bytes and joins one shared pending list; the pump-phase hook later drains
 * that list, and each request opens its bundle and then marks itself finished.
 */
#include "platform/bundle/AssetBundleCreateRequest.h"

#include "platform/bundle/AssetBundle.h"
#include "platform/engine/Runtime.h"

namespace Engine {

namespace {

std::vector<std::shared_ptr<AssetBundleCreateRequest>>& Pending() {
    static std::vector<std::shared_ptr<AssetBundleCreateRequest>> pending;
    return pending;
}

// Frame hooks outlive Runtime::Reset, so one registration serves the whole process.
void EnsureHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Runtime::Get().AddFrameHook(FramePhase::Pump, [] { AssetBundleCreateRequest::CompletePending(); });
}

}  // namespace

std::shared_ptr<AssetBundleCreateRequest> AssetBundleCreateRequest::Enqueue(std::string path,
                                                                           std::vector<uint8_t> bytes,
                                                                           bool fromMemory) {
    EnsureHook();
    auto request = std::shared_ptr<AssetBundleCreateRequest>(new AssetBundleCreateRequest());
    request->path_ = std::move(path);
    request->bytes_ = std::move(bytes);
    request->fromMemory_ = fromMemory;
    Pending().push_back(request);
    return request;
}

void AssetBundleCreateRequest::CompletePending() {
    // Opening may log, and a log sink may start another request: take the list first.
    auto pending = std::move(Pending());
    // A request made while the batch below is completing lands in the emptied list and waits for
    // the next call.
    Pending().clear();
    for (auto& r : pending) r->Complete();
}

void AssetBundleCreateRequest::Complete() {
    if (IsDone()) return;
    AssetBundle* bundle = fromMemory_ ? AssetBundle::OpenMemory(std::move(bytes_)) : AssetBundle::OpenFile(path_);
    bytes_.clear();
    bundle_ = bundle;
    // The bundle is stored before finishing, so code that sees the request done can already read
    // the result, null after a failed open.
    Finish();
}

}  // namespace Engine
