// Engine core types for scripts: `Engine.Object`, `Engine.GameObject`, `Engine.Transform`, the
// value types with their operators, time, application, screen, preferences, random, log, frame
// task instructions.
#include "script/bindings/Bindings.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/Bounds.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/RectOffset.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Task.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/lua/LuaClass.h"
#include "platform/lua/LuaTask.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// An empty tag: LuaClass is a template and needs a C++ type to register under, and the helpers
// behind `Engine.Mathf` are lambdas and qualified functions rather than members of this type. No
// object of it is made here.
struct MathfApi {};
// The same kind of tag for `Engine.Debug`. It is a type of its own so that the two registrations
// stay apart.
struct DebugApi {};

// Formats a component for the `__tostring` operators with two decimals, so 3 gives "3.00" and
// 0.126 gives "0.13". The text is for reading, not comparing: 0.001 and 0.002 both print as "0.00"
// although they differ.
std::string Fmt(float v) {
    // snprintf stays within these 32 bytes and ends the text with a zero, so at most 31 characters
    // come out. Ordinary coordinates are far shorter; 1e30 has 31 digits and comes out without its
    // ".00".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    // The return builds a std::string from the buffer, so the result does not depend on the local
    // array.
    return buf;
}

// Registers the small types that scripts handle as copies, then the Mathf helpers. The vectors
// come first because later entries use them: Quaternion turns a Vector3 and Bounds is built from
// two.
void RegisterValueTypes() {
    // Lua calls the same `__mul` for `v * 2` and `2 * v` and passes the operands in the order
    // written, hence two overloads. For unary minus Lua passes the operand a second time, which is
    // why `__unm` takes a second parameter and ignores it. `tostring(Vector2(1, 2.5))` gives
    // "(1.00, 2.50)".
    LuaClass<Vector2>("Engine", "Vector2", "2-component vector (a copy in scripts)")
        .Value()
        .Constructor<float, float>("x, y")
        .Constructor<>()
        .Field("x", &Vector2::x)
        .Field("y", &Vector2::y)
        .Property("magnitude", &Vector2::magnitude)
        .StaticProperty("zero", [] { return Vector2::zero(); })
        .StaticProperty("one", [] { return Vector2::one(); })
        .StaticMethod("Lerp", &Vector2::Lerp, "a, b, t")
        .StaticMethod("Distance", &Vector2::Distance, "a, b")
        .StaticMethod("Scale", &Vector2::Scale, "a, b")
        .Operator("__add", [](const Vector2& a, const Vector2& b) { return a + b; })
        .Operator("__sub", [](const Vector2& a, const Vector2& b) { return a - b; })
        .Operator("__mul", [](const Vector2& a, float s) { return a * s; })
        .Operator("__mul", [](float s, const Vector2& a) { return a * s; })
        .Operator("__div", [](const Vector2& a, float s) { return a / s; })
        .Operator("__unm", [](const Vector2& a, const Vector2&) { return -a; })
        .Operator("__eq", [](const Vector2& a, const Vector2& b) { return a == b; })
        .Operator("__tostring", [](const Vector2& a) { return "(" + Fmt(a.x) + ", " + Fmt(a.y) + ")"; });
    // Multiplication is registered for a vector and a number in either order, not for two vectors:
    // a script picks Scale, Dot or Cross by name, so the kind of product is always spelled out.
    // Constants such as `zero` and `up` are function calls in native code, wrapped as static
    // properties so that scripts read them without parentheses.
    LuaClass<Vector3>("Engine", "Vector3", "3-component vector (a copy in scripts)")
        .Value()
        .Constructor<float, float, float>("x, y, z")
        .Constructor<float, float>("x, y")
        .Constructor<>()
        .Field("x", &Vector3::x)
        .Field("y", &Vector3::y)
        .Field("z", &Vector3::z)
        .Property("magnitude", &Vector3::magnitude)
        .Property("sqrMagnitude", &Vector3::sqrMagnitude)
        .Property("normalized", &Vector3::normalized)
        .StaticProperty("zero", [] { return Vector3::zero(); })
        .StaticProperty("one", [] { return Vector3::one(); })
        .StaticProperty("up", [] { return Vector3::up(); })
        .StaticProperty("right", [] { return Vector3::right(); })
        .StaticProperty("forward", [] { return Vector3::forward(); })
        .StaticMethod("Dot", &Vector3::Dot, "a, b")
        .StaticMethod("Cross", &Vector3::Cross, "a, b")
        .StaticMethod("Distance", &Vector3::Distance, "a, b")
        .StaticMethod("Lerp", &Vector3::Lerp, "a, b, t")
        .StaticMethod("LerpUnclamped", &Vector3::LerpUnclamped, "a, b, t")
        .StaticMethod("Scale", &Vector3::Scale, "a, b")
        .Operator("__add", [](const Vector3& a, const Vector3& b) { return a + b; })
        .Operator("__sub", [](const Vector3& a, const Vector3& b) { return a - b; })
        .Operator("__mul", [](const Vector3& a, float s) { return a * s; })
        .Operator("__mul", [](float s, const Vector3& a) { return a * s; })
        .Operator("__div", [](const Vector3& a, float s) { return a / s; })
        .Operator("__unm", [](const Vector3& a, const Vector3&) { return -a; })
        .Operator("__eq", [](const Vector3& a, const Vector3& b) { return a == b; })
        .Operator("__tostring",
                  [](const Vector3& a) { return "(" + Fmt(a.x) + ", " + Fmt(a.y) + ", " + Fmt(a.z) + ")"; });
    // The factories build the value with braces, which also works for a type that declares no
    // constructor. Equality is the one operator registered, so scripts do arithmetic on the
    // components themselves.
    LuaClass<Vector4>("Engine", "Vector4", "4-component vector")
        .Value()
        .Factory([](float x, float y, float z, float w) { return Vector4{x, y, z, w}; }, "x, y, z, w")
        .Factory([] { return Vector4{}; })
        .Field("x", &Vector4::x)
        .Field("y", &Vector4::y)
        .Field("z", &Vector4::z)
        .Field("w", &Vector4::w)
        .Operator("__eq", [](const Vector4& a, const Vector4& b) { return a == b; });
    // There is no form without arguments; a script that wants "no rotation" reads `identity`. The
    // two `__mul` overloads differ in the right operand: a quaternion combines two rotations, a
    // vector is rotated. The quaternion has to stand on the left, as no overload takes `v * q`,
    // and swapping two quaternions generally gives another rotation. Euler likewise accepts three
    // numbers or one Vector3.
    LuaClass<Quaternion>("Engine", "Quaternion", "rotation")
        .Value()
        .Factory([](float x, float y, float z, float w) { return Quaternion{x, y, z, w}; }, "x, y, z, w")
        .Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w)
        .Property("eulerAngles", &Quaternion::eulerAngles)
        .StaticProperty("identity", [] { return Quaternion::identity(); })
        .StaticMethod("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); }, "x, y, z")
        .StaticMethod("Euler", [](Vector3 e) { return Quaternion::Euler(e); }, "euler")
        .StaticMethod("AngleAxis", &Quaternion::AngleAxis, "degrees, axis")
        .Method("Inverse", &Quaternion::Inverse)
        .Operator("__mul", [](const Quaternion& a, const Quaternion& b) { return a * b; })
        .Operator("__mul", [](const Quaternion& a, const Vector3& v) { return a * v; })
        .Operator("__eq", [](const Quaternion& a, const Quaternion& b) { return a == b; });
    // Scaling is registered with the colour on the left alone, so scripts write `c * 0.5`; the
    // vectors accept both orders. The three-number constructor leaves alpha to the native type.
    LuaClass<Color>("Engine", "Color", "colour with components 0..1")
        .Value()
        .Constructor<float, float, float, float>("r, g, b, a")
        .Constructor<float, float, float>("r, g, b")
        .Constructor<>()
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .StaticProperty("white", [] { return Color::white(); })
        .StaticProperty("black", [] { return Color::black(); })
        .StaticProperty("clear", [] { return Color::clear(); })
        .StaticMethod("Lerp", &Color::Lerp, "a, b, t")
        .Operator("__add", [](const Color& a, const Color& b) { return a + b; })
        .Operator("__sub", [](const Color& a, const Color& b) { return a - b; })
        .Operator("__mul", [](const Color& a, float s) { return a * s; })
        .Operator("__eq", [](const Color& a, const Color& b) { return a == b; });
    // The four stored numbers can be written, while the edges, centre, size and position have
    // getters only. To move an edge, a script changes `x`, `y`, `width` or `height`.
    LuaClass<Rect>("Engine", "Rect", "rectangle: position and size")
        .Value()
        .Constructor<float, float, float, float>("x, y, width, height")
        .Constructor<>()
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height)
        .Property("xMin", &Rect::xMin)
        .Property("yMin", &Rect::yMin)
        .Property("xMax", &Rect::xMax)
        .Property("yMax", &Rect::yMax)
        .Property("center", &Rect::center)
        .Property("size", &Rect::size)
        .Property("position", &Rect::position)
        .Method("Contains", &Rect::Contains, "point")
        .Operator("__eq", [](const Rect& a, const Rect& b) { return a == b; });
    // The constructor takes left, right, top, bottom, which is not the clockwise order of CSS: in
    // `RectOffset(1, 2, 3, 4)` the 2 is the right edge and the 3 the top.
    LuaClass<RectOffset>("Engine", "RectOffset", "offsets of a rectangle's four edges, in pixels (a copy in scripts)")
        .Value()
        .Constructor<int, int, int, int>("left, right, top, bottom")
        .Constructor<>()
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom)
        .Property("horizontal", &RectOffset::horizontal)
        .Property("vertical", &RectOffset::vertical)
        .Method("Add", &RectOffset::Add, "rect")
        .Method("Remove", &RectOffset::Remove, "rect")
        .Operator("__eq", [](const RectOffset& a, const RectOffset& b) { return a == b; })
        .Operator("__tostring", [](const RectOffset& o) {
            // The edges are integers, so std::to_string is used in place of Fmt and no decimals
            // appear: left 1, right 2, top 3, bottom 4 print as "RectOffset(l:1 r:2 t:3 b:4)".
            return "RectOffset(l:" + std::to_string(o.left) + " r:" + std::to_string(o.right) + " t:" + std::to_string(o.top) +
                   " b:" + std::to_string(o.bottom) + ")";
        });
    // The constructor takes the full size, but the stored field is the extents, half of it on each
    // axis: a size of (2, 4, 6) means extents of (1, 2, 3). Mixing up the two doubles or halves a
    // box. `min` and `max` have no setter of their own; SetMinMax changes both together.
    // Encapsulate and Expand are overloaded in native code, so a lambda per parameter type selects
    // the right one.
    LuaClass<Bounds>("Engine", "Bounds", "an axis-aligned box: centre and extents (a copy in scripts)")
        .Value()
        .Constructor<Vector3, Vector3>("center, size")
        .Constructor<>()
        .Field("center", &Bounds::center)
        .Field("extents", &Bounds::extents)
        .Property("size", &Bounds::size, &Bounds::SetSize)
        .Property("min", &Bounds::min)
        .Property("max", &Bounds::max)
        .Method("SetMinMax", &Bounds::SetMinMax, "min, max")
        .Method("Contains", &Bounds::Contains, "point")
        .Method("Encapsulate", [](Bounds& b, Vector3 p) { b.Encapsulate(p); }, "point")
        .Method("Encapsulate", [](Bounds& b, const Bounds& o) { b.Encapsulate(o); }, "bounds")
        .Method("Expand", [](Bounds& b, float a) { b.Expand(a); }, "amount")
        .Method("Expand", [](Bounds& b, Vector3 a) { b.Expand(a); }, "amount")
        .Method("Intersects", &Bounds::Intersects, "bounds")
        // Scripts get the distance as a second result: `local hit, d = box:IntersectRay(ray)`.
        .Method("IntersectRay", [](const Bounds& b, const Ray& r) {
            // The native call hands the distance back through a reference argument, which Lua has
            // no equivalent for. Starting at 0 keeps the second result a defined number even if a
            // call leaves it unwritten.
            float d = 0;
            bool hit = b.IntersectRay(r, d);
            // The flag comes first, so a script that takes a single result gets the hit test. The
            // distance means something only when that flag is true.
            return std::make_tuple(hit, d);
        }, "ray")
        .Method("ClosestPoint", &Bounds::ClosestPoint, "point")
        .Method("SqrDistance", &Bounds::SqrDistance, "point")
        .Operator("__eq", [](const Bounds& a, const Bounds& b) { return a == b; })
        .Operator("__tostring", [](const Bounds& b) {
            // Prints the extents and not the size, so a box built at the origin with size (2, 2,
            // 2) shows "Center: (0.00, 0.00, 0.00), Extents: (1.00, 1.00, 1.00)".
            return "Center: (" + Fmt(b.center.x) + ", " + Fmt(b.center.y) + ", " + Fmt(b.center.z) + "), Extents: (" +
                   Fmt(b.extents.x) + ", " + Fmt(b.extents.y) + ", " + Fmt(b.extents.z) + ")";
        });
    // The lambdas fix the standard functions to their float form, since an overloaded name has no
    // single address to pass. Clamp needs `min` to be no greater than `max`, a precondition of
    // std::clamp. Floor goes towards minus infinity, so -1.5 gives -2. Round uses nearbyint, which
    // in the default rounding mode sends halves to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4. Sin and Cos take radians, so a script multiplies degrees by `Deg2Rad` first.
    LuaClass<MathfApi>("Engine", "Mathf", "math helpers")
        .Static()
        .StaticProperty("PI", [] { return Mathf::PI; })
        .StaticProperty("Deg2Rad", [] { return Mathf::Deg2Rad; })
        .StaticProperty("Rad2Deg", [] { return Mathf::Rad2Deg; })
        .StaticMethod("Clamp01", &Mathf::Clamp01, "value")
        .StaticMethod("Clamp", [](float v, float lo, float hi) { return std::clamp(v, lo, hi); }, "value, min, max")
        .StaticMethod("Lerp", &Mathf::Lerp, "a, b, t")
        .StaticMethod("Approximately", &Mathf::Approximately, "a, b")
        .StaticMethod("Abs", [](float v) { return std::fabs(v); }, "value")
        .StaticMethod("Sin", [](float v) { return std::sin(v); }, "radians")
        .StaticMethod("Cos", [](float v) { return std::cos(v); }, "radians")
        .StaticMethod("Floor", [](float v) { return std::floor(v); }, "value")
        .StaticMethod("Round", [](float v) { return std::nearbyint(v); }, "value");
}

// Registers the object family with a base ahead of the types that name it: Object, Component, then
// Behaviour, Transform and GameObject. Mere mentions need no such order, as Component's properties
// already return a Transform and a GameObject. A new type belongs below its base.
void RegisterObjects() {
    // The shorter Destroy and Instantiate forms are lambdas that leave the trailing arguments to
    // the native call. As a destroyed object reads as null, IsNull gives true for a reference that
    // a script kept past the end of its object, so it is the test to make before using one that
    // was held over several frames.
    LuaClass<Object>("Engine", "Object", "base of every engine object; reads as null once destroyed")
        .Property("name", &Object::name, &Object::SetName)
        .Method("GetInstanceID", &Object::GetInstanceID)
        .StaticMethod("Destroy", [](Object* o) { Object::Destroy(o); }, "obj")
        .StaticMethod("Destroy", [](Object* o, float delay) { Object::Destroy(o, delay); }, "obj, delay")
        .StaticMethod("DestroyImmediate", &Object::DestroyImmediate, "obj")
        .StaticMethod("DontDestroyOnLoad", &Object::DontDestroyOnLoad, "obj")
        .StaticMethod("Instantiate", [](GameObject* original) { return Object::Instantiate(original); }, "original")
        .StaticMethod("Instantiate", [](GameObject* original, Transform* parent) { return Object::Instantiate(original, parent); },
                      "original, parent")
        .StaticMethod("Instantiate",
                      [](GameObject* original, Transform* parent, bool stays) { return Object::Instantiate(original, parent, stays); },
                      "original, parent, worldPositionStays")
        .StaticMethod("IsNull", [](Object* o) { return o == nullptr; }, "obj");
    // Both properties have getters only: a script can go from a component to its scene object and
    // placement but cannot move the component to another object this way.
    LuaClass<Component>("Engine", "Component", "base of everything attached to a scene object")
        .Base<Object>()
        .Property("gameObject", &Component::gameObject)
        .Property("transform", &Component::transform);
    // The Task and Coroutine names are pairs with identical behaviour, so a change to one has to
    // be made to its twin. StartTask and StartCoroutine choose by argument: a Lua function is
    // started on this behaviour through LuaTask, while a handle comes straight back and the
    // receiver plays no part. CancelInvoke with an id cancels that call; without one it uses the
    // native form that takes no id.
    LuaClass<Behaviour>("Engine", "Behaviour", "a component with an enabled flag, hooks and frame tasks")
        .Base<Component>()
        .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
        .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled)
        .Method("StartTask", [](Behaviour& b, LuaFunction fn) { return LuaTask::Start(b, fn); }, "fn")
        // A native frame task handed out by a member (`launch:Restar()`) is already running on its
        // own behaviour; starting it again gives back its handle.
        .Method("StartTask", [](Behaviour&, const TaskHandle& h) { return h; }, "task")
        .Method("StartCoroutine", [](Behaviour& b, LuaFunction fn) { return LuaTask::Start(b, fn); }, "fn")
        .Method("StartCoroutine", [](Behaviour&, const TaskHandle& h) { return h; }, "task")
        .Method("StopTask", [](Behaviour& b, const TaskHandle& h) { b.StopTask(h); }, "handle")
        .Method("StopCoroutine", [](Behaviour& b, const TaskHandle& h) { b.StopTask(h); }, "handle")
        .Method("StopAllTasks", &Behaviour::StopAllTasks)
        .Method("StopAllCoroutines", &Behaviour::StopAllTasks)
        .Method("Invoke", [](Behaviour& b, std::function<void()> fn, float delay) { return b.Invoke(std::move(fn), delay); },
                "fn, delay")
        .Method("InvokeRepeating",
                [](Behaviour& b, std::function<void()> fn, float delay, float rate) {
                    // The native result goes back to the script, which can keep it for
                    // `CancelInvoke(id)`. The function is called without arguments, since its type
                    // is `std::function<void()>`; a script that needs values there captures them
                    // in a closure.
                    return b.InvokeRepeating(std::move(fn), delay, rate);
                },
                "fn, delay, rate")
        .Method("CancelInvoke", [](Behaviour& b, int id) { b.CancelInvoke(id); }, "id")
        .Method("CancelInvoke", [](Behaviour& b) { b.CancelInvoke(); })
        .Method("IsInvoking", &Behaviour::IsInvoking);
    // Positions, rotations and scales reach scripts as copies, so `t.localPosition.x = 5` alters
    // the copy and leaves the object where it is. A script reads the value, changes it and assigns
    // it back, which runs the setter. Assigning `parent` does the same as SetParent with one
    // argument; the two-argument form is needed to choose whether the world position stays. No
    // shift is made here between Lua's habit of counting from 1 and the native child and sibling
    // indices.
    LuaClass<Transform>("Engine", "Transform", "placement and hierarchy of a scene object")
        .Base<Component>()
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("lossyScale", &Transform::lossyScale)
        .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p); })
        .Property("root", &Transform::root)
        .Property("childCount", &Transform::childCount)
        .Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p); }, "parent")
        .Method("SetParent", [](Transform& t, Transform* p, bool stays) { t.SetParent(p, stays); }, "parent, worldPositionStays")
        .Method("GetChild", &Transform::GetChild, "index")
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex, "index")
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("IsChildOf", &Transform::IsChildOf, "parent")
        .Method("Find", &Transform::Find, "path")
        .Method("DetachChildren", &Transform::DetachChildren)
        .Method("TransformPoint", &Transform::TransformPoint, "point")
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint, "point")
        .Method("TransformDirection", &Transform::TransformDirection, "direction")
        .Method("Translate", &Transform::Translate, "delta")
        .Method("Rotate", &Transform::Rotate, "euler");
    // No constructor is registered, so scripts make objects with the static Create, with or
    // without a parent. The active state has getters only and changes through SetActive, whereas
    // `tag` and `layer` are plain writable members. Components are named by strings, because Lua
    // has no counterpart to a C++ template argument.
    LuaClass<GameObject>("Engine", "GameObject", "a node of the scene graph")
        .Base<Object>()
        .StaticMethod("Create", [](const std::string& n) { return GameObject::Create(n); }, "name")
        .StaticMethod("Create", [](const std::string& n, Transform* parent) { return GameObject::Create(n, parent); },
                      "name, parent")
        .StaticMethod("Find", &GameObject::Find, "name")
        .Property("transform", &GameObject::transform)
        .Property("activeSelf", &GameObject::activeSelf)
        .Property("activeInHierarchy", &GameObject::activeInHierarchy)
        .Field("tag", &GameObject::tag)
        .Field("layer", &GameObject::layer)
        .Method("SetActive", &GameObject::SetActive, "value")
        .Method("GetComponent", [](GameObject& g, const std::string& type) -> Component* {
            // Goes through the components in the object's own order and returns the first that
            // fits, so with two of the same type the earlier one wins.
            for (auto& c : g.components()) {
                // A destroyed component can still be in the list. Without this check it could be
                // returned ahead of a live one of the same type, and the script would get
                // something that reads as null.
                if (c->IsDestroyed()) continue;
                // Climbs from the component's actual type through its bases, so a base name finds
                // a derived component: with a Transform followed by an AudioSource, asking for
                // "Behaviour" passes over the Transform, which derives from Component, and returns
                // the source. Either the short or the full name matches, and case counts. If the
                // registry has no entry for the component, the loop does not run and the component
                // is skipped.
                for (const TypeInfo* t = TypeRegistry::FindFor(*c); t; t = t->base)
                    if (t->name == type || t->fullName == type) return c.get();
            }
            // Not finding one is an ordinary result and not an error, so scripts have to test it
            // before use. AddComponent, by contrast, throws on a name it cannot use.
            return nullptr;
        }, "typeName")
        .Method("GetComponents", [](GameObject& g) {
            // A fresh list of plain pointers that own nothing: the object keeps its components,
            // and changing the list does not add or remove any.
            std::vector<Component*> out;
            // Leaves out destroyed components, as GetComponent does, so the two agree on what the
            // object has.
            for (auto& c : g.components())
                if (!c->IsDestroyed()) out.push_back(c.get());
            // The order is that of the object's own list, and the result is empty when no live
            // component is left.
            return out;
        })
        .Method("AddComponent", [](GameObject& g, const std::string& type) -> Component* {
            const TypeInfo* t = TypeRegistry::Find(type);
            // Two cases end here with the same message: a name the registry does not know, and a
            // known type that has no create function. The check comes before anything is built, so
            // the object is unchanged when it throws.
            if (!t || !t->create) throw std::runtime_error("no component type named '" + type + "'");
            // A new instance is made on every call and nothing here looks for an existing one, so
            // a script that wants a single component asks GetComponent first.
            return g.AddComponent(t->create());
        }, "typeName");
}

// Registers the services that scripts use without an instance, then the values that frame tasks
// yield, then scenes. Enums stand ahead of the classes that use them: RuntimePlatform before
// Application, DeviceType before SystemInfo, LoadSceneMode before SceneManager.
void RegisterEngineServices() {
    // Only `fixedDeltaTime` and `timeScale` have setters; the rest is for reading. A script that
    // changes `timeScale` also changes how long WaitForSeconds takes.
    LuaClass<Time>("Engine", "Time", "frame time")
        .Static()
        .StaticProperty("deltaTime", &Time::deltaTime)
        .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
        .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
        .StaticProperty("time", &Time::time)
        .StaticProperty("unscaledTime", &Time::unscaledTime)
        .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
        .StaticProperty("frameCount", &Time::frameCount);
    // C++ enumerators have no names at run time, so each one is listed by hand. One added to the
    // native enum needs a line here before scripts can name it.
    LuaEnum<RuntimePlatform>("Engine", "RuntimePlatform")
        .Value("OSXEditor", RuntimePlatform::OSXEditor)
        .Value("OSXPlayer", RuntimePlatform::OSXPlayer)
        .Value("WindowsPlayer", RuntimePlatform::WindowsPlayer)
        .Value("WindowsEditor", RuntimePlatform::WindowsEditor)
        .Value("IPhonePlayer", RuntimePlatform::IPhonePlayer)
        .Value("Android", RuntimePlatform::Android)
        .Value("LinuxPlayer", RuntimePlatform::LinuxPlayer)
        .Value("LinuxEditor", RuntimePlatform::LinuxEditor)
        .Value("WebGLPlayer", RuntimePlatform::WebGLPlayer);
    // The type that scripts compare `Application.internetReachability` with.
    LuaEnum<NetworkReachability>("Engine", "NetworkReachability")
        .Value("NotReachable", NetworkReachability::NotReachable)
        .Value("ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork)
        .Value("ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork);
    // The frame rate target and running in the background are the two settings scripts can change.
    // Quit without an argument ends with exit code 0.
    LuaClass<Application>("Engine", "Application", "paths, platform and app-wide settings")
        .Static()
        .StaticProperty("persistentDataPath", &Application::persistentDataPath)
        .StaticProperty("streamingAssetsPath", &Application::streamingAssetsPath)
        .StaticProperty("dataPath", &Application::dataPath)
        .StaticProperty("temporaryCachePath", &Application::temporaryCachePath)
        .StaticProperty("platform", &Application::platform)
        .StaticProperty("isEditor", &Application::isEditor)
        .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
        .StaticProperty("version", &Application::version)
        .StaticProperty("identifier", &Application::identifier)
        .StaticProperty("absoluteURL", &Application::absoluteURL)
        .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
        .StaticProperty("runInBackground", &Application::runInBackground, &Application::SetRunInBackground)
        .StaticProperty("internetReachability", &Application::internetReachability)
        .StaticMethod("Quit", [] { Application::Quit(0); })
        .StaticMethod("Quit", [](int code) { Application::Quit(code); }, "exitCode")
        .StaticMethod("OpenURL", &Application::OpenURL, "url");
    // `width`, `height`, `safeArea` and `dpi` have no setters; a script asks for another size
    // through SetResolution. Orientation, the autorotate flags, sleep and full screen are set by
    // plain assignment.
    LuaClass<Screen>("Engine", "Screen", "screen size, safe area, orientation, sleep")
        .Static()
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("safeArea", &Screen::safeArea)
        .StaticProperty("dpi", &Screen::dpi)
        .StaticProperty("orientation", &Screen::orientation, &Screen::SetOrientation)
        .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout)
        .StaticProperty("fullScreen", &Screen::fullScreen, &Screen::SetFullScreen)
        .StaticProperty("autorotateToPortrait", &Screen::autorotateToPortrait, &Screen::SetAutorotateToPortrait)
        .StaticProperty("autorotateToPortraitUpsideDown", &Screen::autorotateToPortraitUpsideDown,
                        &Screen::SetAutorotateToPortraitUpsideDown)
        .StaticProperty("autorotateToLandscapeLeft", &Screen::autorotateToLandscapeLeft, &Screen::SetAutorotateToLandscapeLeft)
        .StaticProperty("autorotateToLandscapeRight", &Screen::autorotateToLandscapeRight,
                        &Screen::SetAutorotateToLandscapeRight)
        .StaticMethod("SetResolution", &Screen::SetResolution, "width, height");
    LuaEnum<DeviceType>("Engine", "DeviceType")
        .Value("Unknown", DeviceType::Unknown)
        .Value("Handheld", DeviceType::Handheld)
        .Value("Console", DeviceType::Console)
        .Value("Desktop", DeviceType::Desktop);
    // Getters throughout: scripts can read about the device and change nothing. `deviceType` is to
    // be compared with the enum registered just above.
    LuaClass<SystemInfo>("Engine", "SystemInfo", "the device model and id, the operating system, memory and processors")
        .Static()
        .StaticProperty("deviceModel", &SystemInfo::deviceModel)
        .StaticProperty("deviceName", &SystemInfo::deviceName)
        .StaticProperty("deviceUniqueIdentifier", &SystemInfo::deviceUniqueIdentifier)
        .StaticProperty("deviceType", &SystemInfo::deviceType)
        .StaticProperty("operatingSystem", &SystemInfo::operatingSystem)
        .StaticProperty("operatingSystemFamily", &SystemInfo::operatingSystemFamily)
        .StaticProperty("systemMemorySize", &SystemInfo::systemMemorySize)
        .StaticProperty("processorCount", &SystemInfo::processorCount)
        .StaticProperty("processorType", &SystemInfo::processorType)
        .StaticProperty("graphicsDeviceName", &SystemInfo::graphicsDeviceName);
    // Each getter comes in two forms. A function pointer carries no default arguments, so the
    // one-argument form is a lambda that lets the native call supply the fallback for a key that
    // is not there; the other takes the fallback from the script.
    LuaClass<PlayerPrefs>("Engine", "PlayerPrefs", "the key-value preference store")
        .Static()
        .StaticMethod("HasKey", &PlayerPrefs::HasKey, "key")
        .StaticMethod("GetInt", [](const std::string& k) { return PlayerPrefs::GetInt(k); }, "key")
        .StaticMethod("GetInt", &PlayerPrefs::GetInt, "key, default")
        .StaticMethod("SetInt", &PlayerPrefs::SetInt, "key, value")
        .StaticMethod("GetFloat", [](const std::string& k) { return PlayerPrefs::GetFloat(k); }, "key")
        .StaticMethod("GetFloat", &PlayerPrefs::GetFloat, "key, default")
        .StaticMethod("SetFloat", &PlayerPrefs::SetFloat, "key, value")
        .StaticMethod("GetString", [](const std::string& k) { return PlayerPrefs::GetString(k); }, "key")
        .StaticMethod("GetString", &PlayerPrefs::GetString, "key, default")
        .StaticMethod("SetString", &PlayerPrefs::SetString, "key, value")
        .StaticMethod("DeleteKey", &PlayerPrefs::DeleteKey, "key")
        .StaticMethod("DeleteAll", &PlayerPrefs::DeleteAll)
        .StaticMethod("Save", &PlayerPrefs::Save);
    // Range is overloaded natively, so the casts pick each version explicitly. They treat the
    // upper end differently: the integer form leaves it out and the float form includes it.
    // Rolling a die therefore takes `Range(1, 7)`, as `Range(1, 6)` never gives a 6. InitState
    // with a fixed seed makes a sequence repeatable.
    LuaClass<Random>("Engine", "Random", "the seedable random source")
        .Static()
        .StaticProperty("value", &Random::value)
        .StaticMethod("InitState", &Random::InitState, "seed")
        .StaticMethod("Range", static_cast<int (*)(int, int)>(&Random::Range), "minInclusive, maxExclusive")
        .StaticMethod("Range", static_cast<float (*)(float, float)>(&Random::Range), "minInclusive, maxInclusive");
    // The three functions differ just in the level they log at. The native type is called Log, and
    // scripts see it as `Engine.Debug`.
    LuaClass<DebugApi>("Engine", "Debug", "the engine log")
        .Static()
        .StaticMethod("Log", [](const std::string& s) { Log::Info(s); }, "message")
        .StaticMethod("LogWarning", [](const std::string& s) { Log::Warning(s); }, "message")
        .StaticMethod("LogError", [](const std::string& s) { Log::Error(s); }, "message");
    // Scaled time follows `Time.timeScale`: at 0.5, a wait of 2 seconds takes 4 seconds of real
    // time, and at 0 it does not end until the scale is raised. The length is fixed at
    // construction, so another duration takes a new object.
    LuaClass<WaitForSeconds>("Engine", "WaitForSeconds", "yield from a Lua frame task to wait seconds of scaled time")
        .Value()
        .Constructor<float>("seconds")
        .ReadOnlyField("seconds", &WaitForSeconds::seconds);
    // Does not depend on `timeScale`, which makes it the wait to use in a task that has to go on
    // while the game is paused by a scale of 0.
    LuaClass<WaitForSecondsRealtime>("Engine", "WaitForSecondsRealtime", "yield to wait seconds of real time")
        .Value()
        .Constructor<float>("seconds")
        .ReadOnlyField("seconds", &WaitForSecondsRealtime::seconds);
    // What StartTask returns and StopTask accepts. The property is `IsDone` with a capital here
    // but `isDone` on AsyncOperation, and Lua names are case-sensitive.
    LuaClass<TaskHandle>("Engine", "TaskHandle", "a started frame task; yield it to wait for its end")
        .Value()
        .Awaitable()
        .Property("IsDone", &TaskHandle::IsDone);
    // Awaitable like a task handle, so a frame task can yield it, but not registered as a value
    // type. `allowSceneActivation` is a plain member that scripts can write; `isDone` and
    // `progress` can only be read.
    LuaClass<AsyncOperation>("Engine", "AsyncOperation", "an operation that finishes on a later frame")
        .Awaitable()
        .Property("isDone", &AsyncOperation::isDone)
        .Property("progress", &AsyncOperation::progress)
        .Field("allowSceneActivation", &AsyncOperation::allowSceneActivation);
    LuaEnum<LoadSceneMode>("Engine", "LoadSceneMode").Value("Single", LoadSceneMode::Single).Value("Additive", LoadSceneMode::Additive);
    // Has no Base call, so what Object offers scripts, such as GetInstanceID or a writable `name`,
    // is not available on a scene.
    LuaClass<Scene>("Engine", "Scene", "a loaded scene")
        .Property("name", &Scene::name)
        .Property("isLoaded", &Scene::isLoaded)
        .Property("rootCount", &Scene::rootCount)
        .Method("GetRootGameObjects", &Scene::GetRootGameObjects);
    // The forms with a name alone leave the mode to the native default; the others take a
    // LoadSceneMode. Scenes are looked up, loaded and unloaded by name here, so renaming one
    // affects the scripts that mention it.
    LuaClass<SceneManager>("Engine", "SceneManager", "scenes by name")
        .Static()
        .StaticMethod("GetActiveScene", &SceneManager::GetActiveScene)
        .StaticMethod("GetSceneByName", &SceneManager::GetSceneByName, "name")
        .StaticProperty("sceneCount", &SceneManager::sceneCount)
        .StaticMethod("LoadScene", [](const std::string& n) { return SceneManager::LoadScene(n); }, "name")
        .StaticMethod("LoadScene", &SceneManager::LoadScene, "name, mode")
        .StaticMethod("LoadSceneAsync", [](const std::string& n) { return SceneManager::LoadSceneAsync(n); }, "name")
        .StaticMethod("LoadSceneAsync", &SceneManager::LoadSceneAsync, "name, mode")
        .StaticMethod("UnloadSceneAsync", &SceneManager::UnloadSceneAsync, "name");
}

}  // namespace

// Has to run before the other subsystems' registrations, because they build on its types:
// AudioClip names Object as its base, and AudioSource names Behaviour.
void RegisterEngine() {
    // Value types go first, since the objects and services after them hand these out, such as the
    // position of a Transform.
    RegisterValueTypes();
    RegisterObjects();
    RegisterEngineServices();
}

}  // namespace Tovela::Bindings
