/*
 * Turns a curve's binding into a direct handle on one float of one object, then reads and writes
 * it. Resolve walks from the root to the object by path, splits the channel off the property name
 * and picks a Kind: a built-in one for the active flag and transform values, or Field for a value
 * reached through the type registry. Get and Set switch on that Kind and cast the object without
 * checking, relying on Resolve to have paired the two correctly. Writing one channel of a vector
 * reads the whole value, changes that channel and stores it back.
 */
#include "platform/anim/AnimatedProperty.h"

#include <cmath>

#include "platform/anim/AnimationClip.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

namespace {

// Any index other than 0 or 1 means z, so the range has to be checked beforehand; Resolve does
// that.
float Channel(Vector3 v, int c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; }
Vector3 WithChannel(Vector3 v, int c, float f) {
    (c == 0 ? v.x : c == 1 ? v.y : v.z) = f;
    return v;
}
float Channel(Vector2 v, int c) { return c == 0 ? v.x : v.y; }
Vector2 WithChannel(Vector2 v, int c, float f) {
    (c == 0 ? v.x : v.y) = f;
    return v;
}

// A component of `go` whose registered type (or a base of it) is named `type`.
Component* FindComponent(GameObject* go, const std::string& type) {
    // The first live match in component order wins. Walking up the base types lets a binding that
    // names a base type find a component of a derived one.
    for (auto& c : go->components()) {
        if (c->IsDestroyed()) continue;
        for (const TypeInfo* t = TypeRegistry::FindFor(*c); t; t = t->base)
            if (t->name == type || t->fullName == type) return c.get();
    }
    return nullptr;
}

// Numbers and bools take no channel (-1), and the other kinds need one within their width.
// FieldGet and FieldWith index by channel without a check of their own, so this test is what keeps
// them in range.
bool FieldChannelFits(FieldKind kind, int channel) {
    switch (kind) {
        case FieldKind::Float:
        case FieldKind::Int:
        case FieldKind::Bool: return channel == -1;
        case FieldKind::Vector2: return channel >= 0 && channel <= 1;
        case FieldKind::Vector3: return channel >= 0 && channel <= 2;
        case FieldKind::Vector4:
        case FieldKind::Color:
        case FieldKind::Rect: return channel >= 0 && channel <= 3;
        default: return false;
    }
}

// The four-part types are indexed from their first member, so their members must stay consecutive
// and in channel order: x y z w, r g b a, and x y width height.
float FieldGet(const FieldValue& v, int channel) {
    if (auto* d = v.As<double>()) return static_cast<float>(*d);
    if (auto* i = v.As<int64_t>()) return static_cast<float>(*i);
    if (auto* b = v.As<bool>()) return *b ? 1.f : 0.f;
    if (auto* v2 = v.As<Vector2>()) return Channel(*v2, channel);
    if (auto* v3 = v.As<Vector3>()) return Channel(*v3, channel);
    if (auto* v4 = v.As<Vector4>()) return (&v4->x)[channel];
    if (auto* c = v.As<Color>()) return (&c->r)[channel];
    if (auto* r = v.As<Rect>()) return (&r->x)[channel];
    return 0;
}

// Returns the same alternative that `v` holds, so the field's setter receives the type its getter
// produced. A value of another type comes back unchanged.
FieldValue FieldWith(FieldValue v, int channel, float f) {
    if (v.As<double>()) return static_cast<double>(f);
    // Rounds to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (v.As<int64_t>()) return static_cast<int64_t>(std::lround(f));
    if (v.As<bool>()) return f > 0.5f;
    if (auto* v2 = v.As<Vector2>()) return WithChannel(*v2, channel, f);
    if (auto* v3 = v.As<Vector3>()) return WithChannel(*v3, channel, f);
    if (auto* v4 = v.As<Vector4>()) {
        Vector4 x = *v4;
        (&x.x)[channel] = f;
        return x;
    }
    if (auto* c = v.As<Color>()) {
        Color x = *c;
        (&x.r)[channel] = f;
        return x;
    }
    if (auto* r = v.As<Rect>()) {
        Rect x = *r;
        (&x.x)[channel] = f;
        return x;
    }
    return v;
}

}  // namespace

int PropertyChannel(const std::string& property, std::string* base) {
    // Splits at the last dot, so "a.b.x" gives base "a.b" and channel 0. A trailing dot leaves an
    // empty suffix, which counts as unknown.
    const size_t dot = property.rfind('.');
    if (dot == std::string::npos) {
        *base = property;
        return -1;
    }
    *base = property.substr(0, dot);
    const std::string s = property.substr(dot + 1);
    if (s == "x" || s == "r") return 0;
    if (s == "y" || s == "g") return 1;
    if (s == "z" || s == "b" || s == "width") return 2;
    if (s == "w" || s == "a" || s == "height") return 3;
    return -2;
}

// On failure the result keeps Kind::None, so valid() is false and `why` holds the reason; on
// success `why` is left untouched. `why` must not be null.
AnimatedProperty AnimatedProperty::Resolve(GameObject* root, const AnimationCurveBinding& b, std::string* why) {
    AnimatedProperty p;
    if (!root) {
        *why = "there is no object to animate";
        return p;
    }
    // An empty path means the root itself.
    Transform* t = b.path.empty() ? root->transform() : root->transform()->Find(b.path);
    if (!t) {
        *why = "no object at path \"" + b.path + "\"";
        return p;
    }
    GameObject* go = t->gameObject();
    std::string base;
    const int channel = PropertyChannel(b.property, &base);
    if (channel == -2) {
        *why = "property \"" + b.property + "\" has an unknown channel";
        return p;
    }
    p.channel_ = channel;
    if (b.type == "GameObject") {
        // Compares the full property, not the base, so "active.x" is refused as well.
        if (b.property != "active") {
            *why = "a GameObject has only the property \"active\"";
            return p;
        }
        p.kind_ = Kind::Active;
        p.object_ = go;
        p.discrete_ = true;
        return p;
    }
    if (b.type == "Transform" || b.type == "RectTransform") {
        static const std::pair<const char*, Kind> transformProps[] = {
            {"localPosition", Kind::LocalPosition}, {"localEulerAngles", Kind::LocalEuler}, {"localScale", Kind::LocalScale}};
        static const std::pair<const char*, Kind> rectProps[] = {
            {"anchoredPosition", Kind::AnchoredPosition}, {"sizeDelta", Kind::SizeDelta}, {"anchorMin", Kind::AnchorMin},
            {"anchorMax", Kind::AnchorMax}, {"pivot", Kind::Pivot}};
        // The name and the channel must both fit. "localPosition" alone (-1) or "localPosition.w"
        // (3) matches nothing here and goes on to the checks below.
        for (auto& [name, kind] : transformProps)
            if (base == name && channel >= 0 && channel <= 2) {
                p.kind_ = kind;
                p.object_ = t;
                return p;
            }
        for (auto& [name, kind] : rectProps)
            if (base == name && channel >= 0 && channel <= 1) {
                // A binding typed Transform can get here too, and works when the object's
                // transform is a RectTransform. The cast is checked once here because Get and Set
                // use static_cast.
                auto* rt = dynamic_cast<RectTransform*>(t);
                if (!rt) {
                    *why = "\"" + go->name() + "\" has no RectTransform for \"" + b.property + "\"";
                    return p;
                }
                p.kind_ = kind;
                p.object_ = rt;
                return p;
            }
        if (b.type == "Transform") {
            *why = "a Transform has no property \"" + b.property + "\"";
            return p;
        }
    }
    // Reached for ordinary components, and also for a RectTransform property that is not in the
    // tables above.
    Component* c = FindComponent(go, b.type);
    if (!c) {
        *why = "\"" + go->name() + "\" has no " + b.type;
        return p;
    }
    // Looks up the component's own type, which may be derived from the type the binding names, so
    // the field is searched for from there.
    const TypeInfo* info = TypeRegistry::FindFor(*c);
    const FieldInfo* f = info ? info->FindField(base) : nullptr;
    if (!f || !FieldChannelFits(f->kind, channel)) {
        *why = b.type + " has no animatable property \"" + b.property + "\"";
        return p;
    }
    p.kind_ = Kind::Field;
    p.object_ = c;
    p.field_ = f;
    // Bools and ints are marked discrete, like the active flag, since values between two of their
    // states have no meaning.
    p.discrete_ = f->kind == FieldKind::Bool || f->kind == FieldKind::Int;
    return p;
}

bool AnimatedProperty::valid() const { return kind_ != Kind::None && object_.Get() != nullptr; }

bool AnimatedProperty::SameTarget(const AnimatedProperty& o) const {
    // The channel is part of the target: x and y of one position are two targets. For the built-in
    // kinds field_ is null on both sides, so the kind tells them apart.
    return kind_ == o.kind_ && channel_ == o.channel_ && field_ == o.field_ && object_.Unchecked() == o.object_.Unchecked();
}

float AnimatedProperty::Get() const {
    Object* o = object_.Get();
    // Reads as 0 when the object is gone, so a caller that must tell this from a real 0 asks
    // valid() first.
    if (!o) return 0;
    switch (kind_) {
        case Kind::None: return 0;
        case Kind::Active: return static_cast<GameObject*>(o)->activeSelf() ? 1.f : 0.f;
        case Kind::LocalPosition: return Channel(static_cast<Transform*>(o)->localPosition(), channel_);
        case Kind::LocalEuler: return Channel(static_cast<Transform*>(o)->localEulerAngles(), channel_);
        case Kind::LocalScale: return Channel(static_cast<Transform*>(o)->localScale(), channel_);
        case Kind::AnchoredPosition: return Channel(static_cast<RectTransform*>(o)->anchoredPosition(), channel_);
        case Kind::SizeDelta: return Channel(static_cast<RectTransform*>(o)->sizeDelta(), channel_);
        case Kind::AnchorMin: return Channel(static_cast<RectTransform*>(o)->anchorMin(), channel_);
        case Kind::AnchorMax: return Channel(static_cast<RectTransform*>(o)->anchorMax(), channel_);
        case Kind::Pivot: return Channel(static_cast<RectTransform*>(o)->pivot(), channel_);
        case Kind::Field: return FieldGet(field_->get(*o), channel_);
    }
    return 0;
}

void AnimatedProperty::Set(float v, EulerCache* euler) const {
    Object* o = object_.Get();
    if (!o) return;
    switch (kind_) {
        case Kind::None: return;
        case Kind::Active: {
            auto* go = static_cast<GameObject*>(o);
            // Calls SetActive only on a change, so a curve that holds its value does not repeat
            // the call at each sample.
            if (go->activeSelf() != (v > 0.5f)) go->SetActive(v > 0.5f);
            return;
        }
        case Kind::LocalPosition: {
            auto* t = static_cast<Transform*>(o);
            t->SetLocalPosition(WithChannel(t->localPosition(), channel_, v));
            return;
        }
        case Kind::LocalEuler: {
            auto* t = static_cast<Transform*>(o);
            if (euler) {
                // The first write to a transform seeds the entry with its current angles; later
                // writes change one channel of the cached copy. From (0, 0, 0), y = 200 and then z
                // = 10 send (0, 200, 0) and (0, 200, 10). While the entry exists, rotations made
                // elsewhere are not picked up and the next write replaces them.
                auto [it, fresh] = euler->try_emplace(t, Vector3{});
                if (fresh) it->second = t->localEulerAngles();
                it->second = WithChannel(it->second, channel_, v);
                t->SetLocalEulerAngles(it->second);
            } else {
                t->SetLocalEulerAngles(WithChannel(t->localEulerAngles(), channel_, v));
            }
            return;
        }
        case Kind::LocalScale: {
            auto* t = static_cast<Transform*>(o);
            t->SetLocalScale(WithChannel(t->localScale(), channel_, v));
            return;
        }
        case Kind::AnchoredPosition: {
            auto* r = static_cast<RectTransform*>(o);
            r->SetAnchoredPosition(WithChannel(r->anchoredPosition(), channel_, v));
            return;
        }
        case Kind::SizeDelta: {
            auto* r = static_cast<RectTransform*>(o);
            r->SetSizeDelta(WithChannel(r->sizeDelta(), channel_, v));
            return;
        }
        case Kind::AnchorMin: {
            auto* r = static_cast<RectTransform*>(o);
            r->SetAnchorMin(WithChannel(r->anchorMin(), channel_, v));
            return;
        }
        case Kind::AnchorMax: {
            auto* r = static_cast<RectTransform*>(o);
            r->SetAnchorMax(WithChannel(r->anchorMax(), channel_, v));
            return;
        }
        case Kind::Pivot: {
            auto* r = static_cast<RectTransform*>(o);
            r->SetPivot(WithChannel(r->pivot(), channel_, v));
            return;
        }
        case Kind::Field: field_->set(*o, FieldWith(field_->get(*o), channel_, v)); return;
    }
}

}  // namespace Engine
