/*
 * Holds a clip's curves and its events in time order, maps a play time into the clip's length, and
 * builds clips from JSON. Path, type and property together identify a curve, and both SetCurve and
 * FromJson keep that triple unique. Adding curves or events in code extends length_, while a
 * loaded clip takes it from the document or from its last key or event. SampleAnimation wraps the
 * time, resolves each binding through AnimatedProperty and writes the evaluated value; it raises
 * no events.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimatedProperty.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/media/AssetJson.h"

namespace Engine {

namespace {

// Relies on the keys being in time order; a curve without keys counts as ending at 0.
float LastKeyTime(const AnimationCurve& c) { return c.length() ? c.keys().back().time : 0; }

}  // namespace

void AnimationClip::SetCurve(const std::string& path, const std::string& type, const std::string& property,
                             AnimationCurve curve) {
    auto it = std::find_if(curves_.begin(), curves_.end(), [&](const AnimationCurveBinding& b) {
        return b.path == path && b.type == type && b.property == property;
    });
    // An empty curve removes the binding, if there is one, and leaves length_ as it was.
    if (curve.length() == 0) {
        if (it != curves_.end()) curves_.erase(it);
        return;
    }
    // The length only grows here: replacing a curve that ends at 3 with one that ends at 1 keeps
    // it at 3.
    length_ = std::max(length_, LastKeyTime(curve));
    if (it != curves_.end()) it->curve = std::move(curve);
    else curves_.push_back({path, type, property, std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent e) {
    // A NaN time would break the ordering that the search below depends on, so it becomes 0, as do
    // infinite and negative times.
    if (!std::isfinite(e.time) || e.time < 0) e.time = 0;
    length_ = std::max(length_, e.time);
    // Inserts after events of equal time, so events at the same moment keep the order in which
    // they were added.
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(at, std::move(e));
}

float AnimationClip::WrapTime(float t) const {
    const float len = length_;
    // Written as a negation so that a NaN length is caught too, before fmod divides by it.
    if (!(len > 0) || !std::isfinite(t)) return 0;
    switch (wrapMode) {
        case AnimationWrapMode::Once:
        case AnimationWrapMode::ClampForever: return std::clamp(t, 0.f, len);
        case AnimationWrapMode::Loop: {
            // With a length of 2, time 5 gives 1 and -0.5 gives 1.5. A time of exactly 2 gives 0,
            // so a loop does not sample its end point.
            float m = std::fmod(t, len);
            return m < 0 ? m + len : m;
        }
        case AnimationWrapMode::PingPong: {
            // The period is there and back. With a length of 2, time 3 is past the turn and gives
            // 4 - 3 = 1; time -1 becomes 3 and also gives 1.
            float m = std::fmod(t, 2 * len);
            if (m < 0) m += 2 * len;
            return m > len ? 2 * len - m : m;
        }
    }
    return 0;
}

void AnimationClip::SampleAnimation(GameObject* root, float time) const {
    const float t = WrapTime(time);
    for (const AnimationCurveBinding& b : curves_) {
        std::string why;
        AnimatedProperty p = AnimatedProperty::Resolve(root, b, &why);
        // A curve whose target cannot be resolved is skipped without a report, and the others
        // still apply.
        if (p.valid()) p.Set(b.curve.Evaluate(t), nullptr);
    }
}

bool AnimationClip::FirstMissingReport(const std::string& functionName) const {
    std::lock_guard lock(reportedMutex_);
    // True only for the first call with this name. The lock makes test and insertion one step, so
    // two threads cannot both get true.
    return reported_.insert(functionName).second;
}

// Returns an empty string when the property is acceptable, otherwise the reason. It works from
// names alone, without an object, so a binding that passes can still fail in
// AnimatedProperty::Resolve. The channel rules per field kind mirror FieldChannelFits there;
// change both together.
std::string AnimationClip::CheckProperty(const std::string& type, const std::string& property) {
    std::string base;
    const int channel = PropertyChannel(property, &base);
    if (type.empty()) return "the type is empty";
    if (property.empty()) return "the property is empty";
    if (channel == -2) return "\"" + property + "\" ends in a channel that is not x, y, z, w, r, g, b, a, width or height";
    if (type == "GameObject") return property == "active" ? "" : "a GameObject has only the property \"active\"";
    const bool vec3 = channel >= 0 && channel <= 2, vec2 = channel >= 0 && channel <= 1;
    if (type == "Transform" || type == "RectTransform") {
        if ((base == "localPosition" || base == "localEulerAngles" || base == "localScale") && vec3) return "";
        if (type == "Transform") return "a Transform animates localPosition, localEulerAngles or localScale, each .x, .y or .z";
        if ((base == "anchoredPosition" || base == "sizeDelta" || base == "anchorMin" || base == "anchorMax" ||
             base == "pivot") && vec2)
            return "";
    }
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info) return "";  // a type of a library this build does not know
    const FieldInfo* f = info->FindField(base);
    if (!f) return type + " has no field \"" + base + "\"";
    switch (f->kind) {
        case FieldKind::Float:
        case FieldKind::Int:
        case FieldKind::Bool: return channel == -1 ? "" : "\"" + base + "\" is a number; it takes no channel";
        case FieldKind::Vector2: return vec2 ? "" : "\"" + base + "\" is a 2-vector; animate .x or .y";
        case FieldKind::Vector3: return vec3 ? "" : "\"" + base + "\" is a 3-vector; animate .x, .y or .z";
        case FieldKind::Vector4:
        case FieldKind::Color:
        // An unknown suffix was refused above and the highest channel is 3, so testing for a
        // channel at all is enough.
        case FieldKind::Rect: return channel >= 0 ? "" : "\"" + base + "\" has four channels; animate one of them";
        default: return "\"" + base + "\" is not a number, a vector, a colour or a rectangle";
    }
}

Tovela::Result<std::shared_ptr<AnimationClip>> AnimationClip::FromJson(std::string_view json, const std::string& documentName) {
    return AssetJson::Read<std::shared_ptr<AnimationClip>>(json, documentName, kFormat, [](const JsonNode& root) {
        root.AllowOnly({"format", "length", "frameRate", "wrapMode", "curves", "events"});
        auto clip = AnimationClip::Create();
        clip->frameRate = root.FloatIn("frameRate", 60, 1, 1000);
        // The index of the chosen name is cast straight to the enum, so this list must follow the
        // order of AnimationWrapMode's values.
        clip->wrapMode = static_cast<AnimationWrapMode>(root.Choice("wrapMode", 0, {"once", "loop", "pingPong", "clampForever"}));
        float last = 0;
        if (root.Has("curves")) {
            root["curves"].ForEach([&](size_t, const JsonNode& c) {
                c.AllowOnly({"path", "type", "property", "keys", "preWrapMode", "postWrapMode"});
                AnimationCurveBinding b;
                b.path = c.String("path", "");
                b.type = c["type"].Name();
                b.property = c["property"].Name();
                if (std::string why = CheckProperty(b.type, b.property); !why.empty()) c["property"].Fail(why);
                b.curve = c.CurveFields();
                if (b.curve.length() == 0) c["keys"].Fail("is empty; a curve needs at least one key");
                // SetCurve would replace an earlier curve with the same binding; in a document a
                // repeat is reported as an error instead.
                for (auto& other : clip->curves_)
                    if (other.path == b.path && other.type == b.type && other.property == b.property)
                        c.Fail("binds " + b.type + "." + b.property + " at \"" + b.path + "\" a second time");
                last = std::max(last, LastKeyTime(b.curve));
                // Added directly rather than through SetCurve, so length_ is not updated here;
                // `last` collects the end time for the step below.
                clip->curves_.push_back(std::move(b));
            }, 4096);
        }
        if (root.Has("events")) {
            root["events"].ForEach([&](size_t, const JsonNode& e) {
                e.AllowOnly({"time", "function", "string", "float", "int"});
                AnimationEvent ev;
                ev.time = e["time"].FloatIn(0, 1e6f);
                ev.functionName = e["function"].Name();
                ev.stringParameter = e.String("string", "");
                ev.floatParameter = e.Float("float", 0);
                ev.intParameter = e.Int("int", 0, -2147483647, 2147483647);
                last = std::max(last, ev.time);
                // AddEvent sorts by time, so the document may list events in any order.
                clip->AddEvent(std::move(ev));
            }, 4096);
        }
        if (root.Has("length")) {
            const float len = root["length"].FloatIn(0, 1e6f);
            // A length beyond the last key or event is accepted: with a last key at 1.5, a length
            // of 2 is valid and 1 is refused.
            if (len < last) root["length"].Fail("is shorter than the clip's last key or event");
            clip->length_ = len;
        } else {
            clip->length_ = last;
        }
        return clip;
    });
}

}  // namespace Engine
