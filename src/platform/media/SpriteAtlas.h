// A sprite atlas: many sprites cut from one packed picture (its page), looked up by name. The
// content build packs a folder of pictures into one (see "atlases" in bundle.json); a bundle
// holds the page as a texture and the atlas as an asset of its own.
//
// `GetSprite(name)` answers the same sprite object for a name every time (made on first ask);
// an unknown name gives none.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture2D.h"
#include "util/Result.h"

namespace Engine {

class SpriteAtlas : public Object {
public:
    struct Entry {
        std::string name;
        Rect rect;  // in page pixels, origin at the bottom left
        Vector2 pivot{0.5f, 0.5f};
        float pixelsPerUnit = 100;
    };
    static constexpr int kFormat = 1;

    // Use Create or FromJson; public only for make_shared.
    SpriteAtlas(std::shared_ptr<Texture2D> page, std::vector<Entry> entries);

    static std::shared_ptr<SpriteAtlas> Create(std::shared_ptr<Texture2D> page, std::vector<Entry> entries);
    // {"format": 1, "texture": NAME, "sprites": [{"name", "rect": [x, y, w, h], "pivot", "pixelsPerUnit"}]}:
    // `texture` names the page, which `page` finds (in the same bundle). A rectangle outside
    // the page, a name given twice or a page that cannot be found is a fault.
    static Tovela::Result<std::shared_ptr<SpriteAtlas>> FromJson(
        std::string_view json, const std::string& documentName,
        const std::function<std::shared_ptr<Texture2D>(const std::string&)>& page);
    static std::string ToJson(const std::string& textureName, const std::vector<Entry>& entries);

    int spriteCount() const { return static_cast<int>(entries_.size()); }
    const std::shared_ptr<Texture2D>& texture() const { return page_; }
    const std::vector<Entry>& entries() const { return entries_; }
    std::shared_ptr<Sprite> GetSprite(const std::string& name);
    // Every sprite, in the atlas's order.
    std::vector<std::shared_ptr<Sprite>> GetSprites();
    // True when the sprite is one of this atlas's.
    bool CanBindTo(const Sprite* sprite) const;

private:
    std::shared_ptr<Texture2D> page_;
    std::vector<Entry> entries_;
    std::map<std::string, std::shared_ptr<Sprite>> made_;
};

}  // namespace Engine
