#include "platform/media/Material.h"

namespace Engine {

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {}

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader) {
    auto m = std::make_shared<Material>(std::move(shader));
    if (m->shader_) m->SetName(m->shader_->name());
    return m;
}

std::shared_ptr<Material> Material::Create(const Material& source) {
    auto m = std::make_shared<Material>(source.shader_);
    m->SetName(source.name());
    m->floats_ = source.floats_;
    m->colors_ = source.colors_;
    m->vectors_ = source.vectors_;
    m->textures_ = source.textures_;
    m->renderQueue = source.renderQueue;
    return m;
}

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
    return floats_.count(name) || colors_.count(name) || vectors_.count(name) || textures_.count(name);
}

}  // namespace Engine
