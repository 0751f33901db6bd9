// Small helpers shared by the content tests: a solid-colour PNG encoded in memory, and a
// search of captured log lines by fragment.
#pragma once

#include <stb_image_write.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

namespace Tovela::Test {

inline std::vector<uint8_t> MakePng(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

// Whether any captured line holds `fragment` (the capture sink itself matches whole lines).
inline bool AnyLineHas(Engine::CaptureSink& log, std::string_view fragment) {
    for (const auto& line : log.Lines())
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace Tovela::Test
