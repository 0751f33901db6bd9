/*
 * Cuts named sprites out of one page texture and hands out one shared object per name. Entries
 * come in through Create, or are parsed and checked by FromJson, whose layout ToJson writes. No
 * sprite exists until GetSprite is asked for it; made_ then keeps it, and GetSprites and CanBindTo
 * both work through that map.
 */
#include "platform/media/SpriteAtlas.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <set>

#include "platform/media/AssetJson.h"

namespace Engine {

SpriteAtlas::SpriteAtlas(std::shared_ptr<Texture2D> page, std::vector<Entry> entries)
    : page_(std::move(page)), entries_(std::move(entries)) {}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Create(std::shared_ptr<Texture2D> page, std::vector<Entry> entries) {
    return std::make_shared<SpriteAtlas>(std::move(page), std::move(entries));
}

Tovela::Result<std::shared_ptr<SpriteAtlas>> SpriteAtlas::FromJson(
    std::string_view json, const std::string& documentName,
    const std::function<std::shared_ptr<Texture2D>(const std::string&)>& page) {
    return AssetJson::Read<std::shared_ptr<SpriteAtlas>>(json, documentName, kFormat, [&](const JsonNode& root) {
        root.AllowOnly({"format", "texture", "sprites"});
        const std::string textureName = root["texture"].Name();
        std::shared_ptr<Texture2D> texture = page ? root["texture"].Lookup([&] { return page(textureName); }) : nullptr;
        // The code below relies on Fail not returning, since the rectangle check reads the page
        // size through texture.
        if (!texture) root["texture"].Fail("names the page \"" + textureName + "\", which the bundle does not hold");
        std::vector<Entry> entries;
        std::set<std::string> names;
        root["sprites"].ForEach([&](size_t, const JsonNode& s) {
            s.AllowOnly({"name", "rect", "pivot", "pixelsPerUnit"});
            Entry e;
            e.name = s["name"].Name();
            if (!names.insert(e.name).second) s["name"].Fail("\"" + e.name + "\" is given twice");
            const Vector4 r = s["rect"].Vec4();
            e.rect = Rect(r.x, r.y, r.z, r.w);
            // A rectangle may touch the far edge: on a page 64 wide, x 32 with width 32 ends at 64
            // and passes, while x 33 ends at 65 and fails. Zero width or height is refused.
            if (r.x < 0 || r.y < 0 || r.z <= 0 || r.w <= 0 || r.x + r.z > static_cast<float>(texture->width()) ||
                r.y + r.w > static_cast<float>(texture->height()))
                s["rect"].Fail("lies outside the " + std::to_string(texture->width()) + "x" + std::to_string(texture->height()) +
                               " page");
            e.pivot = s.Vec2("pivot", {0.5f, 0.5f});
            e.pixelsPerUnit = s.FloatIn("pixelsPerUnit", 100, 0.0001f, 1e6f);
            entries.push_back(std::move(e));
        });
        return Create(texture, std::move(entries));
    });
}

// Takes the page's name from the caller and writes the keys FromJson allows, so a new key has to
// be added on both sides.
std::string SpriteAtlas::ToJson(const std::string& textureName, const std::vector<Entry>& entries) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("format");
    w.Int(kFormat);
    w.Key("texture");
    w.String(textureName.c_str(), static_cast<rapidjson::SizeType>(textureName.size()));
    w.Key("sprites");
    w.StartArray();
    for (const auto& e : entries) {
        w.StartObject();
        w.Key("name");
        w.String(e.name.c_str(), static_cast<rapidjson::SizeType>(e.name.size()));
        w.Key("rect");
        w.StartArray();
        for (float v : {e.rect.x, e.rect.y, e.rect.width, e.rect.height}) w.Double(v);
        w.EndArray();
        w.Key("pivot");
        w.StartArray();
        w.Double(e.pivot.x);
        w.Double(e.pivot.y);
        w.EndArray();
        w.Key("pixelsPerUnit");
        w.Double(e.pixelsPerUnit);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) {
    if (auto it = made_.find(name); it != made_.end()) return it->second;
    for (const auto& e : entries_) {
        if (e.name != name) continue;
        auto sprite = Sprite::Create(page_, e.rect, e.pivot, e.pixelsPerUnit);
        if (sprite) sprite->SetName(name);
        // A null sprite is stored too, so an entry that gave none is not tried again. Unknown
        // names are not stored and scan the entries on each call.
        made_[name] = sprite;
        return sprite;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Sprite>> SpriteAtlas::GetSprites() {
    std::vector<std::shared_ptr<Sprite>> all;
    // Going through GetSprite keeps these the same objects a lookup by name returns. Entries that
    // give no sprite are left out, so the list can be shorter than spriteCount.
    for (const auto& e : entries_)
        if (auto s = GetSprite(e.name)) all.push_back(std::move(s));
    return all;
}

// Compares addresses, not names or rectangles: a sprite cut by Sprite::Create from the same area
// of the page is no match.
bool SpriteAtlas::CanBindTo(const Sprite* sprite) const {
    if (!sprite) return false;
    for (const auto& [name, s] : made_)
        if (s.get() == sprite) return true;
    return false;
}

}  // namespace Engine
