// A text asset: the raw bytes of a file stored in a bundle (a Lua script or precompiled chunk,
// a JSON table, a CSV). The bytes are kept exactly as built; `text()` is the same bytes read as
// UTF-8 with a leading byte-order mark left out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace Engine {

class TextAsset : public Object {
public:
    static std::shared_ptr<TextAsset> Create(const std::string& name, std::vector<uint8_t> bytes);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const;

protected:
    TextAsset() = default;

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace Engine
