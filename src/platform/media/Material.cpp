/*
 * Stores a material's values in one map per kind and fills them from shader defaults, setters or a
 * JSON asset. Construction and SetShader both run AddShaderDefaults, which only fills gaps, so
 * explicit values win whichever comes first. FromJson builds on Create and then applies the
 * asset's values over those defaults.
 */
#include "platform/media/Material.h"

#include "platform/media/AssetJson.h"

namespace Engine {

namespace {

// Words for the type errors of FromJson. Float and Range share one, since an asset writes both as
// "float".
const char* TypeWord(ShaderPropertyType t) {
    switch (t) {
        case ShaderPropertyType::Color: return "a colour";
        case ShaderPropertyType::Vector: return "a vector";
        case ShaderPropertyType::Float:
        case ShaderPropertyType::Range: return "a float";
        case ShaderPropertyType::Texture: return "a texture";
    }
    return "a property";
}

}  // namespace

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) { AddShaderDefaults(); }

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader) {
    auto m = std::make_shared<Material>(std::move(shader));
    // A null shader is allowed; the material then gets no name here and no defaults.
    if (m->shader_) m->SetName(m->shader_->name());
    return m;
}

std::shared_ptr<Material> Material::Create(const Material& source) {
    auto m = std::make_shared<Material>(source.shader_);
    m->SetName(source.name());
    // The maps are replaced whole, so defaults added by the constructor do not linger beside the
    // source's values. Textures are shared with the source, but later sets on either material do
    // not reach the other.
    m->floats_ = source.floats_;
    m->colors_ = source.colors_;
    m->vectors_ = source.vectors_;
    m->textures_ = source.textures_;
    m->keywords_ = source.keywords_;
    m->renderQueue_ = source.renderQueue_;
    return m;
}

void Material::SetShader(std::shared_ptr<Shader> s) {
    shader_ = std::move(s);
    AddShaderDefaults();
}

// try_emplace leaves an existing value alone: if "_Color" was set to red and the new shader
// defaults it to white, it stays red. This also means defaults of a previous shader stay after a
// change.
void Material::AddShaderDefaults() {
    if (!shader_) return;
    for (const ShaderProperty& p : shader_->properties()) {
        switch (p.type) {
            case ShaderPropertyType::Float:
            case ShaderPropertyType::Range: floats_.try_emplace(p.name, p.floatValue); break;
            case ShaderPropertyType::Color: colors_.try_emplace(p.name, p.colorValue); break;
            case ShaderPropertyType::Vector: vectors_.try_emplace(p.name, p.vectorValue); break;
            // No default is stored for a texture: GetTexture gives null until one is set, though
            // HasProperty finds the name through the shader.
            case ShaderPropertyType::Texture: break;
        }
    }
}

// Looks up with find rather than [], so reading a missing name does not create an entry and
// HasProperty stays false for it. The other getters do the same.
float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

Color Material::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}

Vector4 Material::GetVector(const std::string& name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? Vector4{} : it->second;
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasProperty(const std::string& name) const {
    if (shader_ && shader_->FindProperty(name)) return true;
    // An entry counts whatever its value, so a texture explicitly set to null still makes the
    // property present.
    return floats_.count(name) || colors_.count(name) || vectors_.count(name) || textures_.count(name);
}

Tovela::Result<std::shared_ptr<Material>> Material::FromJson(std::string_view json, const std::string& documentName,
                                                             const Lookup& lookup) {
    return AssetJson::Read<std::shared_ptr<Material>>(json, documentName, kFormat, [&](const JsonNode& root) {
        root.AllowOnly({"format", "shader", "renderQueue", "properties", "keywords"});
        std::string shaderName = root["shader"].Name();
        // Without a shader lookup the name goes to Shader::Find instead.
        std::shared_ptr<Shader> shader =
            lookup.shader ? root["shader"].Lookup([&] { return lookup.shader(shaderName); }) : Shader::Find(shaderName);
        // The property code below uses `shader` without a check, so control must not pass this
        // line with a null one.
        if (!shader) root["shader"].Fail("names shader \"" + shaderName + "\", which no bundle holds");
        auto m = Material::Create(shader);
        // When the key is absent the field stays -1 and the shader's own queue applies.
        if (root.Has("renderQueue")) m->renderQueue_ = root["renderQueue"].Int(0, 5000);
        if (root.Has("properties")) {
            root["properties"].ForEachMember([&](const std::string& key, const JsonNode& p) {
                p.AllowOnly({"float", "color", "vector", "texture"});
                // Exactly one member is required, which is why the last branch below can take
                // "texture" without testing for it.
                if (p.value().MemberCount() != 1) p.Fail("gives one of float, color, vector or texture");
                const ShaderProperty* declared = shader->FindProperty(key);
                // A property the shader does not declare passes with any of the four types. One it
                // does declare must match: "color" for a declared Float fails.
                auto check = [&](bool fits) {
                    if (declared && !fits)
                        p.Fail(std::string("does not fit: shader \"") + shaderName + "\" declares " + TypeWord(declared->type));
                };
                if (p.value().HasMember("float")) {
                    check(declared && (declared->type == ShaderPropertyType::Float || declared->type == ShaderPropertyType::Range));
                    // A declared Range passes its limits, x as the lowest and y as the highest, to
                    // the read; other floats are read without limits.
                    float v = declared && declared->type == ShaderPropertyType::Range
                                  ? p["float"].FloatIn(declared->range.x, declared->range.y)
                                  : p["float"].Float();
                    m->SetFloat(key, v);
                } else if (p.value().HasMember("color")) {
                    check(declared && declared->type == ShaderPropertyType::Color);
                    m->SetColor(key, p["color"].ColorValue());
                } else if (p.value().HasMember("vector")) {
                    check(declared && declared->type == ShaderPropertyType::Vector);
                    m->SetVector(key, p["vector"].Vec4());
                } else {
                    check(declared && declared->type == ShaderPropertyType::Texture);
                    JsonNode t = p["texture"];
                    std::shared_ptr<Texture2D> texture;
                    // JSON null skips the lookup and stores an empty texture. A name also ends up
                    // empty when no texture lookup was supplied.
                    if (!t.IsNull()) {
                        std::string name = t.Name();
                        if (lookup.texture) texture = t.Lookup([&] { return lookup.texture(name); });
                    }
                    m->SetTexture(key, std::move(texture));
                }
            });
        }
        // Keywords are kept in a set, so a word listed twice is enabled once.
        if (root.Has("keywords"))
            root["keywords"].ForEach([&](size_t, const JsonNode& k) { m->EnableKeyword(k.Name()); });
        return m;
    });
}

}  // namespace Engine
