// Reading the JSON assets of the media and animation layers (shaders, materials, skeletons,
// clips, controllers, particle systems) with errors that name the field.
//
// A reader walks the document through `JsonNode`s. Every node knows its path from the document
// root ("bones[2].parent"), and the first fault anywhere ends the read with one message of the
// form "<path>: <what is wrong>", which the caller prefixes with the file name. The same readers
// run in the content build (which refuses the file) and in the client (which logs and loads
// nothing), so a file that passes the build loads.
//
// Unknown keys are faults too (`AllowOnly`): a misspelt field would otherwise be silently
// ignored and the author would look for the fault in the wrong place.
//
// Internal to the asset readers: the fault travels as an exception inside one read and leaves
// it as a `Result`.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "util/Result.h"

namespace Engine {

class AssetJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonNode {
public:
    JsonNode(const rapidjson::Value& v, std::string path) : v_(&v), path_(std::move(path)) {}

    const rapidjson::Value& value() const { return *v_; }
    const std::string& path() const { return path_; }
    [[noreturn]] void Fail(const std::string& what) const;

    bool IsNull() const { return v_->IsNull(); }
    bool IsArray() const { return v_->IsArray(); }
    bool IsObject() const { return v_->IsObject(); }
    bool IsString() const { return v_->IsString(); }
    bool IsNumber() const { return v_->IsNumber(); }

    // Object members. `operator[]` requires the key; `Has` treats a null value as absent.
    bool Has(const char* key) const;
    JsonNode operator[](const char* key) const;
    // Fails on the first key of this object that is not in the list.
    void AllowOnly(std::initializer_list<const char*> keys) const;
    void ForEachMember(const std::function<void(const std::string& key, const JsonNode& value)>& fn) const;

    // Array elements; `Size` requires an array of at most `maxCount` elements.
    size_t Size(size_t maxCount = 1u << 16) const;
    JsonNode At(size_t i) const;
    void ForEach(const std::function<void(size_t i, const JsonNode& element)>& fn, size_t maxCount = 1u << 16) const;

    // Values. Numbers must be finite as floats; ranges are checked where given.
    float Float() const;
    float FloatIn(float min, float max) const;
    int Int(int min, int max) const;
    bool Bool() const;
    std::string String() const;
    // A non-empty string.
    std::string Name() const;
    Vector2 Vec2() const;
    Vector3 Vec3() const;
    Vector4 Vec4() const;
    // Three or four numbers between 0 and 1 (alpha 1 when left out).
    Color ColorValue() const;

    // The same with a default when the key is absent (or null).
    float Float(const char* key, float fallback) const;
    float FloatIn(const char* key, float fallback, float min, float max) const;
    int Int(const char* key, int fallback, int min, int max) const;
    bool Bool(const char* key, bool fallback) const;
    std::string String(const char* key, const std::string& fallback) const;
    Vector2 Vec2(const char* key, Vector2 fallback) const;
    Vector3 Vec3(const char* key, Vector3 fallback) const;
    Color ColorValue(const char* key, Color fallback) const;

    // A keyframed curve, written as in templates: {"keys": [[time, value], ...],
    // "preWrapMode": "Clamp", "postWrapMode": "Loop"}, each key [time, value] with optional
    // in and out tangents ("Infinity" or "-Infinity" for steps), weights and weighted mode.
    AnimationCurve Curve(size_t maxKeys = 4096) const;
    // The same keys and wrap modes read from an object that holds other fields too.
    AnimationCurve CurveFields(size_t maxKeys = 4096) const;

    // Runs a lookup of something this node names; an AssetJsonError the lookup throws (the
    // content build's way to say "no such asset") becomes a fault of this node.
    template <class F>
    auto Lookup(F&& f) const -> decltype(f()) {
        try {
            return f();
        } catch (const AssetJsonError& e) {
            Fail(e.what());
        }
    }

    // One of the listed words, as its index.
    int Choice(std::initializer_list<const char*> words) const;
    int Choice(const char* key, int fallback, std::initializer_list<const char*> words) const;

private:
    const rapidjson::Value* v_;
    std::string path_;
};

namespace AssetJson {

// Parses `text` and runs `read` on the root, which must be an object with "format" equal to
// `format`. Any fault becomes "<documentName>: <path>: <what>".
template <class T>
Tovela::Result<T> Read(std::string_view text, const std::string& documentName, int format,
                       const std::function<T(const JsonNode& root)>& read);

// The parse step alone; exposed for the template above.
void ParseInto(std::string_view text, rapidjson::Document& doc, int format);

}  // namespace AssetJson

template <class T>
Tovela::Result<T> AssetJson::Read(std::string_view text, const std::string& documentName, int format,
                                  const std::function<T(const JsonNode& root)>& read) {
    try {
        rapidjson::Document doc;
        ParseInto(text, doc, format);
        return read(JsonNode(doc, ""));
    } catch (const AssetJsonError& e) {
        return Tovela::Result<T>::Fail(documentName + ": " + e.what());
    }
}

}  // namespace Engine
