/*
 * Turns a JSON document into trees of GameObjects in two passes over one parsed document. The
 * first pass creates the objects, transforms and components, notes their ids and puts their
 * "fields" blocks aside. The second pass sets those fields, so a reference may point to something
 * that stands later in the document or under another root. The notes point into the parsed JSON
 * and at the new objects, so both must stay alive until the second pass is done. The first error
 * ends the read with an empty result, while an asset that cannot be found only logs a warning.
 */
#include "platform/bundle/TemplateReader.h"

#include <cmath>
#include <map>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

namespace {

using Json = rapidjson::Value;

// A "fields" block waiting for the second pass. The pointers are borrowed: `fields` lies inside
// the parsed document and `target` is a part of the tree being built.
struct FieldsToSet {
    Object* target;
    const TypeInfo* type;
    const Json* fields;
    std::string where;  // "component Spinner on \"Ball\""
};

// Serves one document: ids, waiting fields and the first error gather here across its roots, so an
// id must be unique in the whole document. Call BuildObject for each root before SetAllFields, or
// a reference into a later root would not be found.
class Builder {
public:
    // Only references to the arguments are kept, so both must outlive the builder.
    Builder(const std::string& document, const TemplateReader::AssetResolver& resolve)
        : document_(document), resolve_(resolve) {}

    // Builds one object and, by recursion, everything below it; null means failure, with the
    // reason in error(). The transform block comes before the children because it may add a
    // transform of another type, and the children are parented to whatever go->transform() returns
    // after that.
    std::shared_ptr<GameObject> BuildObject(const Json& v, int depth, Transform* parent) {
        // A root has depth 0, so kMaxDepth levels of children below it pass and the next one
        // fails. This check bounds the recursion here, which the iterative parser does not do.
        if (depth > TemplateReader::kMaxDepth)
            return Fail("objects are nested deeper than " + std::to_string(TemplateReader::kMaxDepth) + " levels");
        if (!v.IsObject()) return Fail("an object entry is not a JSON object");
        std::string name = "GameObject";
        if (v.HasMember("name")) {
            if (!v["name"].IsString()) return Fail("an object has a name that is not a string");
            // Copied with its length, since a JSON string may hold a zero character.
            name.assign(v["name"].GetString(), v["name"].GetStringLength());
        }
        std::string where = "object \"" + name + "\"";
        auto go = GameObject::CreateTemplate(name);
        // Parented before the transform block is read, so the stored local values are set last and
        // stand.
        if (parent) go->transform()->SetParent(parent, false);
        if (!Remember(v, go.get(), where)) return nullptr;
        // An absent key leaves what CreateTemplate gave the object; a key of the wrong JSON type
        // fails the whole document.
        if (v.HasMember("active")) {
            if (!v["active"].IsBool()) return Fail(where + ": \"active\" is not true or false");
            go->SetActive(v["active"].GetBool());
        }
        if (v.HasMember("tag")) {
            if (!v["tag"].IsString()) return Fail(where + ": \"tag\" is not a string");
            go->tag = v["tag"].GetString();
        }
        if (v.HasMember("layer")) {
            if (!v["layer"].IsInt()) return Fail(where + ": \"layer\" is not an integer");
            go->layer = v["layer"].GetInt();
        }
        if (v.HasMember("transform") && !BuildTransform(v["transform"], go.get(), where)) return nullptr;
        if (v.HasMember("components")) {
            const Json& list = v["components"];
            if (!list.IsArray()) return Fail(where + ": \"components\" is not a list");
            for (const auto& c : list.GetArray())
                if (!BuildComponent(c, go.get(), where)) return nullptr;
        }
        if (v.HasMember("children")) {
            const Json& list = v["children"];
            if (!list.IsArray()) return Fail(where + ": \"children\" is not a list");
            for (const auto& child : list.GetArray()) {
                // The child is owned by its parent's transform once parented; the local handle
                // only has to live until then.
                if (!BuildObject(child, depth + 1, go->transform())) return nullptr;
            }
        }
        return go;
    }

    // The second pass. Blocks run in the order they were met: an object's transform, then its
    // components, then its children.
    bool SetAllFields() {
        for (const auto& f : pending_)
            if (!SetFields(f)) return false;
        return true;
    }

    const std::string& error() const { return error_; }

private:
    // Keeps the first reason only, so a later failure cannot replace it. The nullptr converts to
    // an empty shared_ptr in BuildObject; the bool functions write `return Fail(...), false`
    // because a nullptr_t does not convert to bool in a return.
    std::nullptr_t Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return nullptr;
    }

    // Objects, transforms and components share one id map, so an object and its own transform
    // cannot use the same id. Having no id is fine; the part just cannot be referred to.
    bool Remember(const Json& v, Object* target, const std::string& where) {
        if (!v.HasMember("id")) return true;
        std::string id;
        if (!IdText(v["id"], &id)) return Fail(where + ": \"id\" is not a string or an integer"), false;
        if (!ids_.emplace(id, target).second) return Fail(where + ": id \"" + id + "\" is given twice"), false;
        return true;
    }

    // Brings an id to text, so the integer 7 and the string "7" are the same id: {"ref": "7"}
    // finds "id": 7, and a document that gives both as ids fails as a duplicate. A number such as
    // 7.0 is refused.
    static bool IdText(const Json& v, std::string* out) {
        if (v.IsString()) {
            out->assign(v.GetString(), v.GetStringLength());
            return true;
        }
        if (v.IsInt64()) {
            *out = std::to_string(v.GetInt64());
            return true;
        }
        return false;
    }

    // Applies a "transform" block. Values that are absent stay as the transform has them; its
    // "fields" wait for the second pass like those of a component.
    bool BuildTransform(const Json& t, GameObject* go, const std::string& where) {
        if (!t.IsObject()) return Fail(where + ": \"transform\" is not a JSON object"), false;
        if (t.HasMember("type")) {
            if (!t["type"].IsString()) return Fail(where + ": the transform type is not a string"), false;
            std::string type = t["type"].GetString();
            // Naming the plain type is the same as leaving "type" out: nothing is created.
            if (type != "Transform") {
                const TypeInfo* info = TypeRegistry::Find(type);
                std::shared_ptr<Component> made = info && info->create ? info->create() : nullptr;
                // A registered type that is not a transform is refused with the same message as an
                // unknown one.
                if (!made || !dynamic_cast<Transform*>(made.get()))
                    return Fail(where + ": unknown transform type \"" + type + "\""), false;
                go->AddComponent(made);
            }
        }
        // Fetched only after the AddComponent above, so the values, the id and the fields go to
        // the transform the object has from then on.
        Transform* tr = go->transform();
        float f[4];
        if (t.HasMember("localPosition")) {
            if (!Floats(t["localPosition"], 3, f)) return Fail(where + ": localPosition is not three numbers"), false;
            tr->SetLocalPosition({f[0], f[1], f[2]});
        }
        if (t.HasMember("localRotation")) {
            if (!Floats(t["localRotation"], 4, f)) return Fail(where + ": localRotation is not four numbers"), false;
            tr->SetLocalRotation({f[0], f[1], f[2], f[3]});
        }
        // Comes after localRotation, so when a block gives both, the angles are the last to be
        // applied.
        if (t.HasMember("localEulerAngles")) {
            if (!Floats(t["localEulerAngles"], 3, f))
                return Fail(where + ": localEulerAngles is not three numbers"), false;
            tr->SetLocalEulerAngles({f[0], f[1], f[2]});
        }
        if (t.HasMember("localScale")) {
            if (!Floats(t["localScale"], 3, f)) return Fail(where + ": localScale is not three numbers"), false;
            tr->SetLocalScale({f[0], f[1], f[2]});
        }
        if (!Remember(t, tr, where + " (transform)")) return false;
        if (t.HasMember("fields")) {
            // Looked up from the object itself rather than by name, since the block may not give a
            // "type".
            const TypeInfo* info = TypeRegistry::FindFor(*tr);
            if (!info) return Fail(where + ": its transform type has no registered fields"), false;
            pending_.push_back({tr, info, &t["fields"], "the transform of " + where});
        }
        return true;
    }

    // Creates a component from its registered type name and adds it. Its fields are put aside, as
    // they may refer to objects that do not exist yet.
    bool BuildComponent(const Json& c, GameObject* go, const std::string& where) {
        if (!c.IsObject() || !c.HasMember("type") || !c["type"].IsString())
            return Fail(where + ": a component has no type name"), false;
        std::string type(c["type"].GetString(), c["type"].GetStringLength());
        const TypeInfo* info = TypeRegistry::Find(type);
        // A type registered without a create function cannot be built from a document and is
        // reported as unknown.
        if (!info || !info->create) return Fail(where + ": unknown component type \"" + type + "\""), false;
        std::shared_ptr<Component> made = info->create();
        // Transforms are kept out of the component list; BuildTransform is the one place that adds
        // them.
        if (dynamic_cast<Transform*>(made.get()))
            return Fail(where + ": " + type + " is a transform; it goes under \"transform\""), false;
        std::string self = "component " + type + " on " + where;
        if (c.HasMember("enabled")) {
            if (!c["enabled"].IsBool()) return Fail(self + ": \"enabled\" is not true or false"), false;
            // Set before the component is added, so it already has its stored state when it joins
            // the object. On a component that is not a Behaviour the value is checked and then
            // ignored.
            if (auto* b = dynamic_cast<Behaviour*>(made.get())) b->SetEnabled(c["enabled"].GetBool());
        }
        // The pointer AddComponent returns, not `made`, is what ids and fields are tied to.
        Component* raw = go->AddComponent(made);
        if (!raw) return Fail(self + ": it could not be added"), false;
        if (!Remember(c, raw, self)) return false;
        if (c.HasMember("fields")) pending_.push_back({raw, info, &c["fields"], self});
        return true;
    }

    // Reads exactly `count` numbers; a longer or shorter array fails before anything is written. A
    // bad element part way leaves the earlier ones in `out`, so use it only after true.
    static bool Floats(const Json& v, unsigned count, float* out) {
        if (!v.IsArray() || v.Size() != count) return false;
        for (unsigned i = 0; i < count; ++i) {
            if (!v[i].IsNumber()) return false;
            double d = v[i].GetDouble();
            if (!std::isfinite(d)) return false;
            out[i] = static_cast<float>(d);
        }
        return true;
    }

    // An object value: null, {"ref": id} or {"asset": name, "kind": k, "bundle": b}.
    bool ObjectValue(const Json& v, FieldValue* out, std::string* why) {
        // Null is a valid value here: it sets the field to an empty FieldValue.
        if (v.IsNull()) {
            *out = FieldValue{};
            return true;
        }
        if (!v.IsObject()) {
            *why = "is not null, a reference or an asset";
            return false;
        }
        // "ref" is looked at first, so an object that holds both "ref" and "asset" is a reference.
        if (v.HasMember("ref")) {
            std::string id;
            if (!IdText(v["ref"], &id)) {
                *why = "has a reference that is not a string or an integer";
                return false;
            }
            // The map is complete by now, because fields are set after every root is built. An id
            // that is not in it is an error in the document and ends the read.
            auto it = ids_.find(id);
            if (it == ids_.end()) {
                *why = "refers to id \"" + id + "\", which the document does not hold";
                return false;
            }
            *out = Ref<Object>(it->second);
            return true;
        }
        if (v.HasMember("asset")) {
            if (!v["asset"].IsString()) {
                *why = "names an asset that is not a string";
                return false;
            }
            std::string bundle, asset = v["asset"].GetString();
            if (v.HasMember("bundle")) {
                if (!v["bundle"].IsString()) {
                    *why = "names a bundle that is not a string";
                    return false;
                }
                bundle = v["bundle"].GetString();
            }
            std::optional<AssetKind> kind;
            if (v.HasMember("kind")) {
                if (v["kind"].IsString()) kind = ParseAssetKind(v["kind"].GetString());
                // Reached with no kind both when "kind" is not a string and when its name is not
                // recognised; either one is an error, unlike leaving "kind" out.
                if (!kind) {
                    *why = "names an asset of no known kind";
                    return false;
                }
            }
            // A null kind pointer tells the resolver that the document asked for no particular
            // kind.
            Object* found = resolve_ ? resolve_(bundle, asset, kind ? &*kind : nullptr) : nullptr;
            // Unlike a bad "ref", a missing asset does not fail the document: the field gets an
            // empty value and the rest is still built.
            if (!found)
                Log::Warning(document_ + ": asset \"" + asset + "\"" +
                             (bundle.empty() ? std::string() : " of bundle \"" + bundle + "\"") +
                             " is not available; the field stays empty");
            *out = found ? FieldValue(Ref<Object>(found)) : FieldValue{};
            return true;
        }
        *why = "is an object without \"ref\" or \"asset\"";
        return false;
    }

    // Accepts a mode by its exact, case-sensitive name or as an integer from 0 to 2, which is cast
    // as it stands. `out` is untouched on failure.
    static bool WrapModeValue(const Json& v, WrapMode* out) {
        static const std::pair<const char*, WrapMode> names[] = {
            {"Clamp", WrapMode::Clamp}, {"Loop", WrapMode::Loop}, {"PingPong", WrapMode::PingPong}};
        if (v.IsString()) {
            for (auto& [name, mode] : names)
                if (std::string_view(v.GetString(), v.GetStringLength()) == name) return *out = mode, true;
            return false;
        }
        if (!v.IsInt() || v.GetInt() < 0 || v.GetInt() > 2) return false;
        *out = static_cast<WrapMode>(v.GetInt());
        return true;
    }

    // One key: [time, value], [time, value, in, out], [time, value, in, out, inWeight,
    // outWeight] (both sides weighted) or the same with the weighted mode (0 to 3) last. A
    // tangent may be "Infinity" or "-Infinity": a step, held until the next key.
    static bool KeyValue(const Json& v, Keyframe* key) {
        if (!v.IsArray() || (v.Size() != 2 && v.Size() != 4 && v.Size() != 6 && v.Size() != 7)) return false;
        // Seven slots match the longest form; the size check above keeps the loop within them.
        float f[7];
        for (unsigned i = 0; i < v.Size(); ++i) {
            const Json& e = v[i];
            // Only the two tangents, at index 2 and 3, may be infinite. JSON has no infinity
            // number, hence the strings; times, values and weights must be finite.
            if ((i == 2 || i == 3) && e.IsString()) {
                std::string_view s(e.GetString(), e.GetStringLength());
                if (s != "Infinity" && s != "-Infinity") return false;
                f[i] = s[0] == '-' ? -INFINITY : INFINITY;
                continue;
            }
            if (!e.IsNumber() || !std::isfinite(e.GetDouble())) return false;
            f[i] = static_cast<float>(e.GetDouble());
        }
        // Sizes 6 and 7 share the last constructor; with 7 the weighted mode is then replaced
        // below.
        if (v.Size() == 2) *key = Keyframe(f[0], f[1]);
        else if (v.Size() == 4) *key = Keyframe(f[0], f[1], f[2], f[3]);
        else *key = Keyframe(f[0], f[1], f[2], f[3], f[4], f[5]);
        if (v.Size() == 7) {
            // The mode must be written as an integer: 3 passes, 3.0 does not.
            if (!v[6].IsInt() || v[6].GetInt() < 0 || v[6].GetInt() > 3) return false;
            key->weightedMode = static_cast<WeightedMode>(v[6].GetInt());
        }
        return true;
    }

    // A curve: {"keys": [key, ...], "preWrapMode": "Clamp", "postWrapMode": "Loop"}, times
    // strictly rising; the wrap modes are optional.
    static bool CurveValue(const Json& v, FieldValue* out, std::string* why) {
        if (!v.IsObject() || !v.HasMember("keys") || !v["keys"].IsArray())
            return *why = "is not a curve ({\"keys\": [...]})", false;
        std::vector<Keyframe> keys;
        for (const auto& k : v["keys"].GetArray()) {
            Keyframe key;
            // keys.size() is the zero-based index of the key being read, as it has not been added
            // yet.
            if (!KeyValue(k, &key))
                return *why = "has key " + std::to_string(keys.size()) + " that is not [time, value] with optional tangents and weights", false;
            // Equal times fail too: [[0, 0], [1, 5], [1, 6]] is refused at key 2, because 1 is not
            // greater than 1.
            if (!keys.empty() && !(key.time > keys.back().time))
                return *why = "has key " + std::to_string(keys.size()) + " that does not come after the key before it", false;
            keys.push_back(key);
        }
        AnimationCurve curve(std::move(keys));
        // An absent side passes and leaves the mode the AnimationCurve was constructed with; a
        // side that is present but unreadable fails the curve.
        auto wrap = [&](const char* side, WrapMode* mode) {
            if (!v.HasMember(side) || WrapModeValue(v[side], mode)) return true;
            *why = std::string("has a ") + side + " that is not Clamp, Loop or PingPong";
            return false;
        };
        if (!wrap("preWrapMode", &curve.preWrapMode) || !wrap("postWrapMode", &curve.postWrapMode)) return false;
        *out = std::move(curve);
        return true;
    }

    // Reads one JSON value as the kind the field declares. On failure `why` holds the end of a
    // sentence that SetFields begins, as in: component Spinner on object "Ball": field "speed" is
    // not a number.
    bool Value(const Json& v, FieldKind kind, FieldValue* out, std::string* why) {
        float f[4];
        auto vec = [&](unsigned n, const char* what) {
            if (Floats(v, n, f)) return true;
            *why = std::string("is not ") + what;
            return false;
        };
        switch (kind) {
            case FieldKind::Bool:
                if (!v.IsBool()) return *why = "is not true or false", false;
                *out = v.GetBool();
                return true;
            case FieldKind::Int:
                // Strict about how the number is written: 3 is accepted, 3.0 and 3.5 are not.
                if (!v.IsInt64()) return *why = "is not an integer", false;
                *out = v.GetInt64();
                return true;
            case FieldKind::Float:
                // Integers are accepted here as well, so a float field may be given as 3.
                if (!v.IsNumber() || !std::isfinite(v.GetDouble())) return *why = "is not a number", false;
                *out = v.GetDouble();
                return true;
            case FieldKind::String:
                if (!v.IsString()) return *why = "is not a string", false;
                *out = std::string(v.GetString(), v.GetStringLength());
                return true;
            case FieldKind::Vector2:
                if (!vec(2, "two numbers")) return false;
                *out = Vector2(f[0], f[1]);
                return true;
            case FieldKind::Vector3:
                if (!vec(3, "three numbers")) return false;
                *out = Vector3(f[0], f[1], f[2]);
                return true;
            case FieldKind::Vector4:
                if (!vec(4, "four numbers")) return false;
                *out = Vector4{f[0], f[1], f[2], f[3]};
                return true;
            case FieldKind::Quaternion:
                if (!vec(4, "four numbers")) return false;
                *out = Quaternion{f[0], f[1], f[2], f[3]};
                return true;
            case FieldKind::Color:
                // Three numbers are a colour with full alpha: [1, 0, 0] becomes (1, 0, 0, 1). Any
                // other input falls through to the four-number reading, which also words the
                // error.
                if (Floats(v, 3, f)) f[3] = 1;
                else if (!vec(4, "three or four numbers")) return false;
                *out = Color(f[0], f[1], f[2], f[3]);
                return true;
            case FieldKind::Rect:
                if (!vec(4, "four numbers")) return false;
                *out = Rect(f[0], f[1], f[2], f[3]);
                return true;
            case FieldKind::Curve:
                return CurveValue(v, out, why);
            case FieldKind::ObjectRef:
                return ObjectValue(v, out, why);
            case FieldKind::List:
                // SetFields sends list fields to SetList, so this is not reached from there.
                return *why = "is a list (handled by the caller)", false;
        }
        return false;
    }

    // A list field does not say what its elements are, so each reading of the JSON elements is
    // tried until the field accepts one.
    bool SetList(const FieldInfo& field, Object& target, const Json& v, std::string* why) {
        // An empty array is a valid list; it takes the last branch below and hands the field an
        // empty FieldList.
        if (!v.IsArray()) return *why = "is not a list", false;
        static const std::vector<FieldKind> numberKinds{FieldKind::Int, FieldKind::Float};
        static const std::vector<FieldKind> none{};
        std::vector<std::vector<FieldKind>> readings;
        bool allArrays = v.Size() > 0, allNumbers = v.Size() > 0;
        unsigned width = 0;
        for (const auto& e : v.GetArray()) {
            allNumbers = allNumbers && e.IsNumber();
            // The first array fixes the width that the others must match: [[1, 2], [3, 4]] gives
            // width 2, while [[1, 2], [3, 4, 5]] clears allArrays.
            allArrays = allArrays && e.IsArray() && (width == 0 || e.Size() == width);
            if (e.IsArray()) width = e.Size();
        }
        // Candidates are tried in this order, and the first one the field accepts wins. [1, 2] is
        // offered as integers and then, if refused, as floats; [1, 2.5] fails the integer reading
        // at 2.5 and goes on to floats. [[1, 0, 0]] is offered as a Vector3 before a Color.
        std::vector<FieldKind> kinds;
        if (allNumbers) kinds = {FieldKind::Int, FieldKind::Float};
        else if (allArrays && width == 2) kinds = {FieldKind::Vector2};
        else if (allArrays && width == 3) kinds = {FieldKind::Vector3, FieldKind::Color};
        else if (allArrays && width == 4)
            kinds = {FieldKind::Vector4, FieldKind::Quaternion, FieldKind::Color, FieldKind::Rect};
        else kinds = {FieldKind::List};  // elements read by their own JSON type
        for (FieldKind k : kinds) {
            // Started afresh for each kind, so items from a reading that failed part way are not
            // carried over.
            FieldList list;
            bool ok = true;
            for (const auto& e : v.GetArray()) {
                FieldValue item;
                if (k == FieldKind::List ? !Natural(e, &item, why) : !Value(e, k, &item, why)) {
                    ok = false;
                    break;
                }
                list.push_back(std::move(item));
            }
            // The field's setter decides: false means these elements do not suit it, and the next
            // kind is tried.
            if (ok && field.set(target, FieldValue(std::move(list)))) return true;
            // Elements read by their own type have no further candidate, so the precise reason
            // from Natural is kept instead of the general one below.
            if (!ok && k == FieldKind::List) return false;
        }
        *why = "does not fit the list field";
        return false;
    }

    // An element read by its JSON type alone.
    bool Natural(const Json& e, FieldValue* out, std::string* why) {
        if (e.IsBool()) return *out = e.GetBool(), true;
        if (e.IsInt64()) return *out = e.GetInt64(), true;
        if (e.IsNumber()) return *out = e.GetDouble(), true;
        if (e.IsString()) return *out = std::string(e.GetString(), e.GetStringLength()), true;
        if (e.IsObject() && e.HasMember("keys")) return CurveValue(e, out, why);
        if (e.IsNull() || e.IsObject()) return ObjectValue(e, out, why);
        *why = "holds a list inside a list";
        return false;
    }

    // Sets the members of one block in document order and stops at the first that fails. Fields
    // set before that keep their values, but Read then returns no objects.
    bool SetFields(const FieldsToSet& f) {
        if (!f.fields->IsObject()) return Fail(f.where + ": \"fields\" is not a JSON object"), false;
        for (auto it = f.fields->MemberBegin(); it != f.fields->MemberEnd(); ++it) {
            std::string fieldName(it->name.GetString(), it->name.GetStringLength());
            const FieldInfo* field = f.type->FindField(fieldName);
            // An unknown field name is an error, not a warning, so a misspelt or removed field
            // fails the whole document.
            if (!field) return Fail(f.where + ": no field \"" + fieldName + "\""), false;
            std::string why;
            std::string self = f.where + ": field \"" + fieldName + "\" ";
            if (field->kind == FieldKind::List) {
                if (!SetList(*field, *f.target, it->value, &why)) return Fail(self + why), false;
                continue;
            }
            FieldValue value;
            if (!Value(it->value, field->kind, &value, &why)) return Fail(self + why), false;
            // A value of the right kind can still be refused by the field's setter; that fails the
            // document too.
            if (!field->set(*f.target, value)) return Fail(self + "does not accept that value"), false;
        }
        return true;
    }

    const std::string& document_;
    const TemplateReader::AssetResolver& resolve_;
    std::map<std::string, Object*> ids_;
    std::vector<FieldsToSet> pending_;
    std::string error_;
};

}  // namespace

// Checks the document's frame, then runs both passes with one Builder. The result is either every
// root, fully set, or an empty list with the reason in `error`; a document without objects counts
// as an error, so callers can test for an empty list.
std::vector<std::shared_ptr<GameObject>> TemplateReader::Read(std::string_view json,
                                                              const std::string& documentName,
                                                              const AssetResolver& resolve,
                                                              std::string* error) {
    // `error` may be null when the caller does not need the reason.
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return std::vector<std::shared_ptr<GameObject>>{};
    };
    // Owns all the JSON that `tops` and the builder's waiting fields point into, so it must live
    // until SetAllFields has returned.
    rapidjson::Document doc;
    // Iterative parsing: a hostile document nested a million levels deep must not exhaust the
    // stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError())
        return fail(std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                    " at offset " + std::to_string(doc.GetErrorOffset()));
    if (!doc.IsObject()) return fail("not a JSON object");
    if (!doc.HasMember("format") || !doc["format"].IsInt()) return fail("no format number");
    // Checked before any object is read, so a document of another format is refused as a whole
    // instead of being partly understood.
    if (doc["format"].GetInt() != kFormat)
        return fail("format " + std::to_string(doc["format"].GetInt()) + " is not understood");
    std::vector<const Json*> tops;
    // Both keys may be present: "root" then comes first, followed by the entries of "roots" in
    // order.
    if (doc.HasMember("root")) tops.push_back(&doc["root"]);
    if (doc.HasMember("roots")) {
        if (!doc["roots"].IsArray()) return fail("\"roots\" is not a list");
        for (const auto& r : doc["roots"].GetArray()) tops.push_back(&r);
    }
    if (tops.empty()) return fail("no objects (\"root\" or \"roots\")");

    Builder builder(documentName, resolve);
    std::vector<std::shared_ptr<GameObject>> roots;
    // All roots go through the same builder, which is what lets one root refer to an id in
    // another.
    for (const Json* top : tops) {
        auto root = builder.BuildObject(*top, 0, nullptr);
        if (!root) return fail(builder.error());
        // The vector keeps the finished roots alive while later roots are built and the fields are
        // set; the builder itself holds only plain pointers to them.
        roots.push_back(std::move(root));
    }
    if (!builder.SetAllFields()) return fail(builder.error());
    return roots;
}

}  // namespace Engine
