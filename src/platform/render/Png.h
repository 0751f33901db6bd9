// PNG files of frames (libspng): 8-bit RGBA, straight alpha, no interlacing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Frame.h"
#include "util/Result.h"

namespace Engine {

Tovela::Result<std::vector<uint8_t>> EncodePng(const Frame& frame);
// Writes the whole file or nothing: the bytes go to a temporary beside `path`, which is then
// renamed over it.
Tovela::Status WritePng(const Frame& frame, const std::string& path);

}  // namespace Engine
