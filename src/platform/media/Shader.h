// A shader as the content names it. Nothing is compiled or drawn: a shader is its name, the
// properties it declares with their defaults, the keywords it knows and its render queue, which
// materials start from and effects set and read back.
//
// Shaders come from bundles, as JSON assets (the format is in docs/animation.md):
//
//   {"format": 1, "name": "Tovela/Ripple", "renderQueue": 3000,
//    "properties": {"_SeaLevel": {"float": -1}, "_Reflection": {"color": [0.5, 0.5, 0.5, 1]},
//                   "_Params1": {"vector": [1, 1, 1, 0]}, "_GradTex": {"texture": null}},
//    "keywords": ["RIPPLE_REFLECT"]}
//
// `Find` looks through the shaders of the open bundles first (the bundle layer registers itself
// as a provider) and then falls back to one bare shader per name, which declares nothing: code
// and tests that only need a name keep working without content.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "util/Result.h"

namespace Engine {

enum class ShaderPropertyType { Color = 0, Vector = 1, Float = 2, Range = 3, Texture = 4 };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    float floatValue = 0;
    Color colorValue{0, 0, 0, 0};
    Vector4 vectorValue{};
    Vector2 range{0, 0};  // Range only
};

class Shader : public Object {
public:
    static constexpr int kFormat = 1;

    Shader() = default;

    // The shader of that name from an open bundle, else the process's bare shader of that name.
    static std::shared_ptr<Shader> Find(const std::string& name);
    // A shader asset read from its JSON text; the error names the document and the field.
    static Tovela::Result<std::shared_ptr<Shader>> FromJson(std::string_view json, const std::string& documentName);

    // Looks for a shader by name among loaded content; null when it has none. Providers are
    // asked in the order they were added; the id removes one.
    using Provider = std::function<std::shared_ptr<Shader>(const std::string& name)>;
    static int AddProvider(Provider provider);
    static void RemoveProvider(int id);

    // One id per property name for the life of the process, as effects cache them.
    static int PropertyToID(const std::string& name);
    static const std::string& IDToPropertyName(int id);

    const std::vector<ShaderProperty>& properties() const { return properties_; }
    const ShaderProperty* FindProperty(std::string_view name) const;
    int GetPropertyCount() const { return static_cast<int>(properties_.size()); }
    int FindPropertyIndex(std::string_view name) const;
    const std::vector<std::string>& keywords() const { return keywords_; }
    bool DeclaresKeyword(std::string_view keyword) const;
    int renderQueue() const { return renderQueue_; }
    bool isSupported() const { return true; }

private:
    std::vector<ShaderProperty> properties_;
    std::vector<std::string> keywords_;
    int renderQueue_ = 2000;
};

}  // namespace Engine
