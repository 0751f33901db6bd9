// Feeds arbitrary bytes to the picture decoder. Nothing may crash; a refusal leaves the
// texture exactly as it was, and an accepted picture has the size and pixel count it claims,
// within the decode limit.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/media/Texture2D.h"

namespace {
// Small enough that a hostile header cannot make one run take hundreds of megabytes.
constexpr int kLimit = 1024;
const bool kLimitSet = (Engine::Texture2D::SetMaxDecodeDimension(kLimit), true);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kLimitSet;
    auto tex = Engine::Texture2D::Create(3, 1, Engine::TextureFormat::RGB24, false);
    tex->SetPixel(1, 0, Engine::Color(1, 0.5f, 0));
    const std::vector<uint8_t> before = tex->GetRawTextureData();
    if (!tex->LoadImage(data, size)) {
        if (tex->width() != 3 || tex->height() != 1 || tex->GetRawTextureData() != before) std::abort();
        return 0;
    }
    const int w = tex->width(), h = tex->height();
    if (w < 1 || h < 1 || w > kLimit || h > kLimit) std::abort();
    if (tex->GetRawTextureData().size() != static_cast<size_t>(w) * h * 4) std::abort();
    (void)tex->GetPixel(w - 1, h - 1);
    return 0;
}
