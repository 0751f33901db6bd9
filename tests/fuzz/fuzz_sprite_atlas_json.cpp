// Feeds arbitrary bytes to the sprite atlas reader, then cuts every sprite it accepted. Nothing
// may crash, a refused document must say why, and no accepted sprite may reach outside its page.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/engine/Log.h"
#include "platform/media/SpriteAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<Engine::Texture2D> page = [] {
        Engine::Log::ClearSinks();
        return Engine::Texture2D::Create(64, 32);
    }();
    auto r = Engine::SpriteAtlas::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz",
                                           [](const std::string& name) { return name == "page.png" ? page : nullptr; });
    if (!r) {
        if (r.error().empty()) std::abort();
        return 0;
    }
    auto atlas = r.value();
    for (const auto& sprite : atlas->GetSprites()) {
        Engine::Rect rect = sprite->rect();
        if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > 64 || rect.y + rect.height > 32) std::abort();
        if (atlas->GetSprite(sprite->name()) != sprite || !atlas->CanBindTo(sprite.get())) std::abort();
    }
    return 0;
}
