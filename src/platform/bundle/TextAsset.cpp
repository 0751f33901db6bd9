/*
 * Builds text assets from raw bytes and decodes them to a string on each request, leaving the
 * stored bytes as they were.
 */
#include "platform/bundle/TextAsset.h"

namespace Engine {

std::shared_ptr<TextAsset> TextAsset::Create(const std::string& name, std::vector<uint8_t> bytes) {
    // The constructor is protected, out of reach of make_shared, so a local subclass opens it.
    struct Made : TextAsset {};
    auto asset = std::make_shared<Made>();
    asset->SetName(name);
    asset->bytes_ = std::move(bytes);
    return asset;
}

std::string TextAsset::text() const {
    size_t skip = 0;
    if (bytes_.size() >= 3 && bytes_[0] == 0xEF && bytes_[1] == 0xBB && bytes_[2] == 0xBF) skip = 3;
    return std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(skip), bytes_.end());
}

}  // namespace Engine
