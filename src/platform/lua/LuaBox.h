// The userdata that carries a native object into Lua. Every box starts with the same header so
// that any of our userdata can be recognised and cast without trusting its metatable; what
// follows the header depends on the kind (see LuaBoxKind).
//
// Internal to the binding layer and its converters.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <typeinfo>

#include "platform/engine/Ref.h"
#include "platform/lua/LuaTypeDesc.h"

struct lua_State;

namespace Engine {

struct LuaBox {
    static constexpr uint32_t kMagic = 0x4C425856;  // "VXBL"
    uint32_t magic = kMagic;
    LuaBoxKind kind = LuaBoxKind::Value;
    LuaTypeDesc* type = nullptr;
    void* ptr = nullptr;  // the object as a pointer to `type` (engine boxes: the Object*)
};

// Shared, Borrowed and Engine boxes.
struct LuaHandleBox : LuaBox {
    std::shared_ptr<void> strong;  // Shared: the owner; Engine: optional keep-alive of an asset
    Ref<Object> ref;               // Engine only
};

// Our box at `index`, or nullptr for any other value (including foreign userdata).
LuaBox* LuaToBox(lua_State* L, int index);
// The object as a pointer to `target`, or nullptr when the box is not a `target` or its engine
// object is gone.
void* LuaBoxCast(LuaBox* box, const LuaTypeDesc* target);
// True when the box holds an engine object that has been destroyed.
bool LuaBoxIsDead(const LuaBox* box);

// Pushes a new value box of `desc` and returns its storage for placement construction.
void* LuaNewValueBox(lua_State* L, LuaTypeDesc* desc);
// Pushes a plain object (Shared when `owner` is set, else Borrowed), reusing the userdata already
// made for that object so that identity holds in Lua.
void LuaPushPlain(lua_State* L, void* ptr, LuaTypeDesc* desc, std::shared_ptr<void> owner);
// Pushes an engine object (nil for null or destroyed), with the descriptor of its dynamic type.
void LuaPushEngineObject(lua_State* L, Object* obj, LuaTypeDesc* staticDesc, std::shared_ptr<void> keep = nullptr);

// A descriptor for a native type nobody registered, so values of it can still travel through
// scripts unchanged.
LuaTypeDesc* LuaOpaqueDesc(const std::type_info& type, LuaBoxKind kind, size_t size, size_t align,
                           void (*destroy)(void*));

}  // namespace Engine
