// A material: a shader plus named properties (numbers, colours, vectors, textures) and enabled
// keywords, which effects set and read back. Nothing renders, so the properties are plain state.
//
// A new material starts from its shader's declared defaults. A property that was never set and
// that the shader does not declare reads as zero, transparent black or none, as on a shader
// that lacks it. Properties are reached by name or by the id of `Shader::PropertyToID`.
//
// A material made at run time (an effect's) is an asset nobody loaded: it lives as long as a
// shared pointer holds it, and its `hideFlags` (DontSave) keep it out of saving and of clean-up
// sweeps.
//
// Material assets in bundles are JSON (the format is in docs/animation.md):
//
//   {"format": 1, "shader": "Tovela/Ripple", "renderQueue": 3000,
//    "properties": {"_SeaLevel": {"float": -1}, "_MainTex": {"texture": "waves"}},
//    "keywords": ["RIPPLE_REFLECT"]}
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/media/Shader.h"
#include "platform/media/Texture2D.h"
#include "util/Result.h"

namespace Engine {

class Material : public Object {
public:
    static constexpr int kFormat = 1;

    // Use Create; the constructor is public only for make_shared.
    explicit Material(std::shared_ptr<Shader> shader);

    static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader);
    // A copy of another material's shader, properties and keywords.
    static std::shared_ptr<Material> Create(const Material& source);

    // Finds what a material asset names: its shader by name, its textures by asset name (null
    // leaves the property empty).
    struct Lookup {
        std::function<std::shared_ptr<Shader>(const std::string& name)> shader;
        std::function<std::shared_ptr<Texture2D>(const std::string& name)> texture;
    };
    // A material asset read from JSON. A property must have the type its shader declares.
    static Tovela::Result<std::shared_ptr<Material>> FromJson(std::string_view json, const std::string& documentName,
                                                              const Lookup& lookup);

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    // Changing the shader keeps the values set so far and adds the new shader's defaults for
    // properties that have none.
    void SetShader(std::shared_ptr<Shader> s);

    // "_Color" and "_MainTex", the two properties every UI shader has.
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }

    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int v) { SetFloat(name, static_cast<float>(v)); }
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    void SetColor(const std::string& name, Color c) { colors_[name] = c; }
    Color GetColor(const std::string& name) const;
    void SetVector(const std::string& name, Vector4 v) { vectors_[name] = v; }
    Vector4 GetVector(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture2D> t) { textures_[name] = std::move(t); }
    std::shared_ptr<Texture2D> GetTexture(const std::string& name) const;

    void SetFloat(int id, float v) { SetFloat(Shader::IDToPropertyName(id), v); }
    float GetFloat(int id) const { return GetFloat(Shader::IDToPropertyName(id)); }
    void SetColor(int id, Color c) { SetColor(Shader::IDToPropertyName(id), c); }
    Color GetColor(int id) const { return GetColor(Shader::IDToPropertyName(id)); }
    void SetVector(int id, Vector4 v) { SetVector(Shader::IDToPropertyName(id), v); }
    Vector4 GetVector(int id) const { return GetVector(Shader::IDToPropertyName(id)); }
    void SetTexture(int id, std::shared_ptr<Texture2D> t) { SetTexture(Shader::IDToPropertyName(id), std::move(t)); }
    std::shared_ptr<Texture2D> GetTexture(int id) const { return GetTexture(Shader::IDToPropertyName(id)); }

    // True when the shader declares the property or a value of any kind was set under the name.
    bool HasProperty(const std::string& name) const;

    // Keywords switch variants of a shader; any word may be enabled, declared or not.
    void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
    // The enabled keywords in sorted order; setting replaces them all.
    std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }
    void SetShaderKeywords(const std::vector<std::string>& words) { keywords_ = {words.begin(), words.end()}; }

    // -1 until set: the shader's queue then applies.
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : (shader_ ? shader_->renderQueue() : 2000); }
    void SetRenderQueue(int q) { renderQueue_ = q; }

private:
    void AddShaderDefaults();

    std::shared_ptr<Shader> shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
    std::set<std::string> keywords_;
    int renderQueue_ = -1;
};

}  // namespace Engine
