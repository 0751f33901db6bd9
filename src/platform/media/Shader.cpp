/*
 * Finds shaders by name, numbers property names and builds shaders from JSON. A lookup asks the
 * registered providers first and turns to a map of bare shaders only when they all come back
 * empty. Property ids are positions in one process-wide list that only grows, and that list and
 * the map of bare shaders each have their own mutex. The JSON reader fills a new shader field by
 * field and uses the shader's own lookups to spot repeated properties and keywords.
 */
#include "platform/media/Shader.h"

#include <map>
#include <mutex>

#include "platform/media/AssetJson.h"

namespace Engine {

namespace {

struct ProviderEntry {
    int id;
    Shader::Provider fn;
};

// A static inside a function is built on first use, so a provider can be added from another file's
// static initialiser whatever order those run in.
std::vector<ProviderEntry>& Providers() {
    static std::vector<ProviderEntry> providers;
    return providers;
}

std::mutex& PropertyMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::string>& PropertyNames() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    // A provider may remove itself while it is asked (a bundle unloading), so ask a copy.
    auto providers = Providers();
    for (auto& p : providers)
        if (auto found = p.fn(name)) return found;
    // Locked only after the providers have been asked, so a provider that itself calls Find does
    // not block on this mutex.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Shader>> shaders;
    std::lock_guard lock(mutex);
    // Indexing adds an empty slot for a new name, so one test covers both a name not seen before
    // and a shader since destroyed. The lock is held to the end, so two threads asking for the
    // same name get the same object.
    auto& slot = shaders[name];
    if (!slot || slot->IsDestroyed()) {
        slot = std::make_shared<Shader>();
        slot->SetName(name);
    }
    return slot;
}

int Shader::AddProvider(Provider provider) {
    // Ids start at 1 and are not reused after a removal, so an old id cannot remove a later
    // provider.
    static int nextId = 0;
    Providers().push_back({++nextId, std::move(provider)});
    return nextId;
}

void Shader::RemoveProvider(int id) {
    std::erase_if(Providers(), [id](const ProviderEntry& e) { return e.id == id; });
}

int Shader::PropertyToID(const std::string& name) {
    std::lock_guard lock(PropertyMutex());
    auto& names = PropertyNames();
    // The id is the name's index: the first name gets 0, the next new one 1, and asking again for
    // the first gives 0. Removing or reordering entries would change the meaning of ids that
    // callers have cached.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    names.push_back(name);
    return static_cast<int>(names.size() - 1);
}

const std::string& Shader::IDToPropertyName(int id) {
    // Static, so the reference returned for a negative or unassigned id outlives the call.
    static const std::string none;
    std::lock_guard lock(PropertyMutex());
    auto& names = PropertyNames();
    return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)] : none;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (auto& p : properties_)
        if (p.name == name) return &p;
    return nullptr;
}

int Shader::FindPropertyIndex(std::string_view name) const {
    for (size_t i = 0; i < properties_.size(); ++i)
        if (properties_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Shader::DeclaresKeyword(std::string_view keyword) const {
    for (auto& k : keywords_)
        if (k == keyword) return true;
    return false;
}

Tovela::Result<std::shared_ptr<Shader>> Shader::FromJson(std::string_view json, const std::string& documentName) {
    return AssetJson::Read<std::shared_ptr<Shader>>(json, documentName, kFormat, [](const JsonNode& root) {
        root.AllowOnly({"format", "name", "renderQueue", "properties", "keywords"});
        auto shader = std::make_shared<Shader>();
        shader->SetName(root["name"].Name());
        shader->renderQueue_ = root.Int("renderQueue", 2000, 0, 5000);
        if (root.Has("properties")) {
            root["properties"].ForEachMember([&](const std::string& key, const JsonNode& p) {
                if (key.empty()) p.Fail("a property needs a name");
                ShaderProperty prop;
                prop.name = key;
                p.AllowOnly({"float", "range", "color", "vector", "texture"});
                // The last else below relies on this and on AllowOnly: with exactly one member out
                // of five names, whatever is not one of the first four is a texture.
                if (p.value().MemberCount() != 1) p.Fail("gives one of float, range, color, vector or texture");
                if (p.value().HasMember("float")) {
                    prop.type = ShaderPropertyType::Float;
                    prop.floatValue = p["float"].Float();
                } else if (p.value().HasMember("range")) {
                    // [min, max, default]
                    JsonNode r = p["range"];
                    if (r.Size() != 3) r.Fail("is not [min, max, default]");
                    prop.type = ShaderPropertyType::Range;
                    prop.range = {r.At(0).Float(), r.At(1).Float()};
                    // Checked before the two values serve as bounds for the default. Equal bounds
                    // pass; [0, 1, 0.5] gives the range 0 to 1 and a floatValue of 0.5.
                    if (prop.range.x > prop.range.y) r.Fail("has its minimum above its maximum");
                    prop.floatValue = r.At(2).FloatIn(prop.range.x, prop.range.y);
                } else if (p.value().HasMember("color")) {
                    prop.type = ShaderPropertyType::Color;
                    prop.colorValue = p["color"].ColorValue();
                } else if (p.value().HasMember("vector")) {
                    prop.type = ShaderPropertyType::Vector;
                    prop.vectorValue = p["vector"].Vec4();
                } else {
                    prop.type = ShaderPropertyType::Texture;
                    if (!p["texture"].IsNull()) p["texture"].Fail("is a shader's default texture, which is always none (null)");
                }
                // Has to come before the push, or each property would find itself.
                if (shader->FindProperty(key)) p.Fail("is declared twice");
                shader->properties_.push_back(std::move(prop));
            });
        }
        if (root.Has("keywords")) {
            root["keywords"].ForEach([&](size_t, const JsonNode& k) {
                std::string word = k.Name();
                // A repeated keyword is dropped quietly, where a repeated property is an error.
                if (!shader->DeclaresKeyword(word)) shader->keywords_.push_back(word);
            });
        }
        return shader;
    });
}

}  // namespace Engine
