/*
 * Reads typed values out of a parsed JSON document and stops at the first fault with a message
 * that names the field. ParseInto checks the text and its format number; a reader then steps from
 * node to node, each step making a JsonNode with a longer path. Nodes only point into the
 * document, so it must outlive them. A failed check on a node ends in Fail, which throws
 * AssetJsonError and does not return, so the code after a check can rely on what it tested.
 */
#include "platform/media/AssetJson.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Engine {

namespace {

// The root's path is empty, so its members get no leading dot: "curve" under the root stays
// "curve", and "keys" below that gives "curve.keys".
std::string Child(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

const char* TypeName(const rapidjson::Value& v) {
    if (v.IsNull()) return "null";
    if (v.IsBool()) return "a boolean";
    if (v.IsNumber()) return "a number";
    if (v.IsString()) return "a string";
    if (v.IsArray()) return "a list";
    return "an object";
}

}  // namespace

void JsonNode::Fail(const std::string& what) const {
    throw AssetJsonError(path_.empty() ? what : path_ + ": " + what);
}

bool JsonNode::Has(const char* key) const {
    if (!v_->IsObject()) Fail(std::string("is ") + TypeName(*v_) + ", not an object");
    auto it = v_->FindMember(key);
    return it != v_->MemberEnd() && !it->value.IsNull();
}

JsonNode JsonNode::operator[](const char* key) const {
    if (!v_->IsObject()) Fail(std::string("is ") + TypeName(*v_) + ", not an object");
    auto it = v_->FindMember(key);
    // This temporary node still holds the parent's value and exists only to put the missing key's
    // path into the message. A key present with null passes here, and the typed read that follows
    // reports the null.
    if (it == v_->MemberEnd()) JsonNode(*v_, Child(path_, key)).Fail("is missing");
    return JsonNode(it->value, Child(path_, key));
}

void JsonNode::AllowOnly(std::initializer_list<const char*> keys) const {
    if (!v_->IsObject()) Fail(std::string("is ") + TypeName(*v_) + ", not an object");
    for (auto m = v_->MemberBegin(); m != v_->MemberEnd(); ++m) {
        const char* name = m->name.GetString();
        bool known = false;
        for (const char* k : keys) known = known || std::strcmp(k, name) == 0;
        if (known) continue;
        std::string list;
        for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
        JsonNode(m->value, Child(path_, name)).Fail("is not a field here (known: " + list + ")");
    }
}

void JsonNode::ForEachMember(const std::function<void(const std::string&, const JsonNode&)>& fn) const {
    if (!v_->IsObject()) Fail(std::string("is ") + TypeName(*v_) + ", not an object");
    for (auto m = v_->MemberBegin(); m != v_->MemberEnd(); ++m) {
        std::string key(m->name.GetString(), m->name.GetStringLength());
        fn(key, JsonNode(m->value, Child(path_, key.c_str())));
    }
}

size_t JsonNode::Size(size_t maxCount) const {
    if (!v_->IsArray()) Fail(std::string("is ") + TypeName(*v_) + ", not a list");
    if (v_->Size() > maxCount) Fail("holds " + std::to_string(v_->Size()) + " entries, more than the " +
                                    std::to_string(maxCount) + " allowed");
    return v_->Size();
}

// Makes no check of its own: the node must be a list and i below its size, so callers take Size
// first.
JsonNode JsonNode::At(size_t i) const {
    return JsonNode((*v_)[static_cast<rapidjson::SizeType>(i)], path_ + "[" + std::to_string(i) + "]");
}

void JsonNode::ForEach(const std::function<void(size_t, const JsonNode&)>& fn, size_t maxCount) const {
    size_t n = Size(maxCount);
    for (size_t i = 0; i < n; ++i) fn(i, At(i));
}

float JsonNode::Float() const {
    if (!v_->IsNumber()) Fail(std::string("is ") + TypeName(*v_) + ", not a number");
    double d = v_->GetDouble();
    // Compared as a double, before narrowing: 1e39 is a finite double but exceeds the float range
    // and is refused.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Fail("is out of range");
    return static_cast<float>(d);
}

float JsonNode::FloatIn(float min, float max) const {
    float f = Float();
    if (f < min || f > max) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "is %g, outside %g to %g", f, min, max);
        Fail(buf);
    }
    return f;
}

// Reads through a double, so 3.0 counts as a whole number. The final cast is reached only with a
// value between min and max, which an int can hold.
int JsonNode::Int(int min, int max) const {
    if (!v_->IsNumber()) Fail(std::string("is ") + TypeName(*v_) + ", not a whole number");
    double d = v_->GetDouble();
    if (!std::isfinite(d) || d != std::floor(d)) Fail("is not a whole number");
    // The clamp keeps the cast to long long within range: 1e300 is reported as
    // 1000000000000000000.
    if (d < min || d > max) Fail("is " + std::to_string(static_cast<long long>(std::clamp(d, -1e18, 1e18))) +
                                 ", outside " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(d);
}

bool JsonNode::Bool() const {
    if (!v_->IsBool()) Fail(std::string("is ") + TypeName(*v_) + ", not true or false");
    return v_->GetBool();
}

std::string JsonNode::String() const {
    if (!v_->IsString()) Fail(std::string("is ") + TypeName(*v_) + ", not a string");
    return std::string(v_->GetString(), v_->GetStringLength());
}

std::string JsonNode::Name() const {
    std::string s = String();
    if (s.empty()) Fail("is empty");
    return s;
}

Vector2 JsonNode::Vec2() const {
    if (Size() != 2) Fail("is not two numbers");
    return {At(0).Float(), At(1).Float()};
}

// Size comes first because it also refuses a node that is not a list. A third number left out
// reads as 0.
Vector3 JsonNode::Vec3() const {
    size_t n = Size();
    if (n != 2 && n != 3) Fail("is not two or three numbers");
    return {At(0).Float(), At(1).Float(), n == 3 ? At(2).Float() : 0.f};
}

Vector4 JsonNode::Vec4() const {
    if (Size() != 4) Fail("is not four numbers");
    return {At(0).Float(), At(1).Float(), At(2).Float(), At(3).Float()};
}

Color JsonNode::ColorValue() const {
    size_t n = Size();
    if (n != 3 && n != 4) Fail("is not a colour of three or four numbers from 0 to 1");
    Color c{At(0).FloatIn(0, 1), At(1).FloatIn(0, 1), At(2).FloatIn(0, 1), n == 4 ? At(3).FloatIn(0, 1) : 1.f};
    return c;
}

// In these overloads a value of the wrong type still fails; it does not turn into the fallback.
// The fallback is returned as given, without a check against min and max.
float JsonNode::Float(const char* key, float fallback) const { return Has(key) ? (*this)[key].Float() : fallback; }
float JsonNode::FloatIn(const char* key, float fallback, float min, float max) const {
    return Has(key) ? (*this)[key].FloatIn(min, max) : fallback;
}
int JsonNode::Int(const char* key, int fallback, int min, int max) const {
    return Has(key) ? (*this)[key].Int(min, max) : fallback;
}
bool JsonNode::Bool(const char* key, bool fallback) const { return Has(key) ? (*this)[key].Bool() : fallback; }
std::string JsonNode::String(const char* key, const std::string& fallback) const {
    return Has(key) ? (*this)[key].String() : fallback;
}
Vector2 JsonNode::Vec2(const char* key, Vector2 fallback) const { return Has(key) ? (*this)[key].Vec2() : fallback; }
Vector3 JsonNode::Vec3(const char* key, Vector3 fallback) const { return Has(key) ? (*this)[key].Vec3() : fallback; }
Color JsonNode::ColorValue(const char* key, Color fallback) const {
    return Has(key) ? (*this)[key].ColorValue() : fallback;
}

// The comparison is exact, case included. The list for the message grows with each word passed, so
// it is complete when Fail is reached.
int JsonNode::Choice(std::initializer_list<const char*> words) const {
    std::string s = String();
    int i = 0;
    std::string list;
    for (const char* w : words) {
        if (s == w) return i;
        list += (list.empty() ? "\"" : ", \"") + std::string(w) + "\"";
        ++i;
    }
    Fail("is \"" + s + "\", not one of " + list);
}

int JsonNode::Choice(const char* key, int fallback, std::initializer_list<const char*> words) const {
    return Has(key) ? (*this)[key].Choice(words) : fallback;
}

AnimationCurve JsonNode::Curve(size_t maxKeys) const {
    AllowOnly({"keys", "preWrapMode", "postWrapMode"});
    return CurveFields(maxKeys);
}

AnimationCurve JsonNode::CurveFields(size_t maxKeys) const {
    std::vector<Keyframe> keys;
    (*this)["keys"].ForEach([&](size_t, const JsonNode& k) {
        // Tangents and weights come in pairs, so 3 or 5 entries are refused. With just [0, 1] the
        // tangents stay 0 and the weights keep their defaults.
        const size_t n = k.Size();
        if (n != 2 && n != 4 && n != 6 && n != 7)
            k.Fail("is not [time, value] with optional in and out tangents, weights and weighted mode");
        float f[6] = {0, 0, 0, 0, Keyframe::kDefaultWeight, Keyframe::kDefaultWeight};
        for (size_t i = 0; i < std::min<size_t>(n, 6); ++i) {
            JsonNode e = k.At(i);
            // JSON has no number for infinity and Float refuses one, so the tangent slots also
            // take words. For [0, 1, 0, "Infinity"] f[3] becomes infinity.
            if ((i == 2 || i == 3) && e.IsString()) {
                std::string s = e.String();
                if (s != "Infinity" && s != "-Infinity") e.Fail("is neither a number nor \"Infinity\" or \"-Infinity\"");
                f[i] = s[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
                continue;
            }
            f[i] = e.Float();
        }
        Keyframe key(f[0], f[1], f[2], f[3], f[4], f[5]);
        key.weightedMode = n == 7 ? static_cast<WeightedMode>(k.At(6).Int(0, 3)) : WeightedMode::None;
        // Times must rise strictly: with times 0, 0.5 and 0.5 the fault is reported at keys[2][0].
        if (!keys.empty() && !(key.time > keys.back().time)) k.At(0).Fail("is not after the time of the key before it");
        keys.push_back(key);
    }, maxKeys);
    AnimationCurve curve(std::move(keys));
    static const std::initializer_list<const char*> modes{"Clamp", "Loop", "PingPong"};
    // Choice returns the word's position, which is cast straight to WrapMode, so the order of
    // `modes` matters. Without the key, position 0 is used.
    curve.preWrapMode = static_cast<WrapMode>(Choice("preWrapMode", 0, modes));
    curve.postWrapMode = static_cast<WrapMode>(Choice("postWrapMode", 0, modes));
    return curve;
}

void AssetJson::ParseInto(std::string_view text, rapidjson::Document& doc, int format) {
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);
    // Iterative parsing keeps deeply nested text from using up the C stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError())
        throw AssetJsonError(std::string("is not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                             " at offset " + std::to_string(doc.GetErrorOffset()));
    if (!doc.IsObject()) throw AssetJsonError("is not a JSON object");
    auto f = doc.FindMember("format");
    if (f == doc.MemberEnd()) throw AssetJsonError("format: is missing (this reader reads format " +
                                                   std::to_string(format) + ")");
    // Stricter than JsonNode::Int: a format written as 1.0 is stored as a double, so IsInt refuses
    // it.
    if (!f->value.IsInt() || f->value.GetInt() != format)
        throw AssetJsonError("format: is not " + std::to_string(format) + ", the format this reader reads");
}

}  // namespace Engine
