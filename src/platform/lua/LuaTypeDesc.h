// What the binding layer knows about one script-visible type: its name, base, how its objects
// are held, and its members. A registration (`LuaClass<T>`) fills one descriptor per type; every
// environment builds its metatables from it, and the script API reference is generated from it.
//
// Not a reflection system for native code: members are reached only from Lua.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

struct lua_State;

namespace Engine {

class Object;
struct TypeInfo;

// How a box holds its object.
enum class LuaBoxKind : uint8_t {
    Value,     // a copy stored inside the userdata, freed by the collector
    Shared,    // a plain native object shared with native code, released by the collector
    Borrowed,  // a native object owned elsewhere for longer than any script (a singleton)
    Engine,    // an engine object held through a weak handle: null once destroyed
};

// One callable form of a method, constructor or operator.
class LuaOverload {
public:
    virtual ~LuaOverload() = default;
    // Lua arguments after the object itself (or after the type table for constructors).
    int minArgs = 0;
    int maxArgs = 0;
    // `base` is the stack index of the first argument, `n` the count of arguments from there.
    virtual bool Match(lua_State* L, int base, int n) const = 0;
    // Runs the call; returns the count of results pushed. `self` is the object for instance
    // members (already checked to be alive), nullptr otherwise.
    virtual int Call(lua_State* L, void* self, int base) const = 0;

    // For the reference: parameter and result types as script types.
    std::vector<std::string (*)()> paramTypes;
    std::vector<std::string> paramNames;
    std::string (*returnType)() = nullptr;
    std::string Signature(const std::string& member) const;
};

class LuaGetter {
public:
    virtual ~LuaGetter() = default;
    virtual int Get(lua_State* L, void* self) const = 0;
};

class LuaSetter {
public:
    virtual ~LuaSetter() = default;
    // False when the value at `index` has the wrong type.
    virtual bool Set(lua_State* L, void* self, int index) const = 0;
};

class LuaTypeDesc;

struct LuaMethod {
    std::string name;
    std::vector<std::unique_ptr<LuaOverload>> overloads;
    std::string doc;
    const LuaTypeDesc* owner = nullptr;  // set when the first environment binds the type
    // An instance method that may be called on a destroyed engine object: its object arrives
    // as nullptr instead of the call failing (extension methods such as `IsNull`).
    bool acceptsDestroyed = false;
};

struct LuaProperty {
    std::string name;
    std::unique_ptr<LuaGetter> get;
    std::unique_ptr<LuaSetter> set;
    std::string (*type)() = nullptr;
    std::string doc;
    const LuaTypeDesc* owner = nullptr;
    // A member of a type with glue that the reference lists as reached through the reflection
    // fallback rather than the glue.
    bool reflective = false;
};

class LuaTypeDesc {
public:
    std::string ns;    // "Engine" or "Tovela"
    std::string name;  // "Vector3"
    std::string FullName() const { return ns + "." + name; }
    std::type_index type = typeid(void);
    std::string doc;

    LuaTypeDesc* base = nullptr;
    void* (*toBase)(void*) = nullptr;                // this type's pointer → base's pointer
    void* (*fromObject)(Object*) = nullptr;          // engine types: checked downcast
    LuaBoxKind kind = LuaBoxKind::Shared;            // how objects of this type are usually held
    bool reflective = false;                         // reached through the reflection fallback
    bool isEnum = false;
    bool isStaticClass = false;                      // only static members
    bool opaque = false;                             // made for an unregistered native type

    // Value boxes.
    size_t valueSize = 0;
    size_t valueAlign = alignof(std::max_align_t);
    void (*destroyValue)(void*) = nullptr;

    // Frame tasks may yield objects of this type; the task waits until this says done.
    bool (*isDone)(void* self) = nullptr;

    std::vector<std::pair<std::string, int64_t>> enumValues;
    LuaMethod constructor;                 // no overloads: the type has no public constructor
    std::vector<LuaMethod> methods;
    std::vector<LuaMethod> staticMethods;
    std::vector<LuaProperty> properties;
    std::vector<LuaProperty> staticProperties;
    std::vector<LuaMethod> operators;      // "__add", "__eq", "__tostring" …

    // The engine's field registry entry, for the reflective fields of component types.
    const TypeInfo* engineType = nullptr;

    LuaMethod& MethodSlot(std::vector<LuaMethod>& list, const std::string& member);
    const LuaMethod* FindMethod(const std::string& member) const;
    const LuaProperty* FindProperty(const std::string& member) const;
    bool IsA(const LuaTypeDesc* other) const;
};

}  // namespace Engine
