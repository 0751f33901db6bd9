// A material: a shader plus named properties (numbers, colours, vectors, textures) that
// effects set and read back. Nothing renders, so the properties are plain state; a property
// that was never set reads as zero, transparent black or none, as on a shader that lacks it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/media/Shader.h"
#include "platform/media/Texture2D.h"

namespace Engine {

// Which engine bookkeeping an object stays out of (bit flags, the engines' values).
enum class HideFlags : int {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

class Material : public Object {
public:
    // Use Create; the constructor is public only for make_shared.
    explicit Material(std::shared_ptr<Shader> shader);

    static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader);
    // A copy of another material's shader and properties.
    static std::shared_ptr<Material> Create(const Material& source);

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }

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
    // True once a value of any kind was set under the name.
    bool HasProperty(const std::string& name) const;

    int renderQueue = 3000;
    HideFlags hideFlags = HideFlags::None;

private:
    std::shared_ptr<Shader> shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
};

}  // namespace Engine
