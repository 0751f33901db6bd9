/*
 * Exposes native types to Lua: it turns type descriptions into metatables and type tables, and
 * wraps native objects in userdata boxes that scripts can index, assign, compare and call. Both
 * kinds of table are built when first pushed and then kept in the Lua registry, next to a weak
 * cache that maps an object's address to its box. A method call runs from a thunk through
 * DispatchOverloads, which finds self and tries the overloads in order. Native failures come back
 * as -1 with a message on the stack, and the Lua error is raised after the C++ frames are gone.
 * Install has to run on a state before anything is pushed, since the push functions read the
 * registry tables it creates.
 */
#include "platform/lua/LuaBinder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/LuaBox.h"
#include "platform/lua/LuaReflection.h"
#include "platform/lua/LuaStack.h"
#include "platform/lua/LuaStateCore.h"
#include "platform/lua/LuaTypeRegistry.h"

namespace Engine {

namespace {

// Registry keys: addresses of these bytes.
char kObjectCache;
// Maps a descriptor's address to its type table. The references are strong, so a table is built
// once per state.
char kTypeTables;
// Maps a descriptor's address to the metatable of its boxes, also with strong references.
char kMetatables;

// Rounds the header size up to a multiple of the value's alignment, because the value follows the
// LuaBox in the same userdata. If the header took 40 bytes and the alignment were 16, the offset
// would be (40 + 15) / 16 * 16 = 48. A descriptor that gives no alignment gets that of
// max_align_t.
size_t ValueOffset(const LuaTypeDesc* d) {
    size_t a = d->valueAlign ? d->valueAlign : alignof(std::max_align_t);
    return (sizeof(LuaBox) + a - 1) / a * a;
}

// Runs `body` (a C++ frame that may build strings and call native code) and raises its error
// only after that frame is gone, so no destructor is skipped by the longjmp.
template <class F>
int Guarded(lua_State* L, F body) {
    // Zero or more is the number of Lua results; -1 means that the error message is on top of the
    // stack.
    int r;
    try {
        r = body();
    } catch (const LuaException& e) {
        // Lua copies the text, so the message outlives the exception object, which ends with this
        // handler.
        lua_pushstring(L, e.what());
        r = -1;
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        r = -1;
    } catch (...) {
        lua_pushstring(L, "native code failed with an unknown exception");
        r = -1;
    }
    return r;
}

// Takes the result of a Guarded call. lua_error does not return, so a caller must hold no C++
// object with a destructor at this point.
int RaiseIfFailed(lua_State* L, int r) {
    if (r < 0) return lua_error(L);
    return r;
}

std::string ArgList(lua_State* L, int base, int n) {
    std::string s = "(";
    char buf[128];
    for (int i = 0; i < n; ++i) {
        if (i) s += ", ";
        // The description may point into `buf`; appending copies it before the next round
        // overwrites the buffer.
        s += LuaBinder::DescribeValue(L, base + i, buf, sizeof buf);
    }
    return s + ")";
}

std::string Candidates(const LuaMethod& m) {
    std::string s;
    for (auto& ov : m.overloads) s += "\n\t" + ov->Signature(m.name);
    return s;
}

// A string key without embedded NUL bytes, or nullptr: names of types, members and fields never
// hold one, and a key cut short at a NUL would name a different member.
const char* PlainKey(lua_State* L, int index) {
    // The type is tested first because lua_tolstring would turn a number in that stack slot into a
    // string in place.
    if (lua_type(L, index) != LUA_TSTRING) return nullptr;
    size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    // strlen stops at the first NUL: for the four bytes "ab\0c" it gives 2, not 4, and the key is
    // refused.
    return std::strlen(s) == len ? s : nullptr;
}

// Pushes a message built in native code and raises it once the strings are gone: lua_error
// leaves by longjmp, which would skip their destructors.
template <class F>
int RaiseBuilt(lua_State* L, F build) {
    {
        std::string msg = build();
        lua_pushlstring(L, msg.data(), msg.size());
    }
    return lua_error(L);
}

// The metamethods of a type get their first argument from Lua, which passes a box of that type,
// or from a script that called the metamethod itself with anything at all. Anything but a box of
// the type is refused with an error (the caller's fault, not a crash).
int RaiseNotABox(lua_State* L, const LuaTypeDesc* d, const char* meta, int index) {
    return RaiseBuilt(L, [&] {
        char buf[128];
        return d->FullName() + "." + meta + ": expected an object of " + d->FullName() + ", got " +
               LuaBinder::DescribeValue(L, index, buf, sizeof buf);
    });
}

// The box at 1 when it is a box of `d` (alive or destroyed), else nullptr.
LuaBox* OwnBox(lua_State* L, const LuaTypeDesc* d) {
    LuaBox* box = LuaToBox(L, 1);
    return box && box->type && box->type->IsA(d) ? box : nullptr;
}

// Finds the object of a method call. Returns false with an error message pushed; a method that
// accepts destroyed objects gets nullptr for one.
bool SelfFor(lua_State* L, const LuaTypeDesc* owner, const LuaMethod& method, void*& self) {
    const std::string& member = method.name;
    LuaBox* box = LuaToBox(L, 1);
    if (box && !LuaBoxIsDead(box)) {
        if ((self = LuaBoxCast(box, owner))) return true;
    }
    // The type is checked on the box, because no object is left to cast. The null self tells the
    // overload that the object is gone.
    if (box && method.acceptsDestroyed && LuaBoxIsDead(box) && box->type->IsA(owner)) {
        self = nullptr;
        return true;
    }
    // Only failures pay for building a message.
    std::string where = owner->FullName() + "." + member;
    std::string msg;
    // This case has to come first: LuaBoxIsDead is false for a null box, and the last branch reads
    // box->type.
    if (!box) {
        char buf[128];
        msg = where + ": expected an object of " + owner->FullName() + " as self, got " +
              LuaBinder::DescribeValue(L, 1, buf, sizeof buf) + " (call methods with ':')";
    } else if (LuaBoxIsDead(box)) {
        msg = where + ": the " + box->type->FullName() + " has been destroyed";
    } else {
        msg = where + ": expected an object of " + owner->FullName() + " as self, got " + box->type->FullName();
    }
    lua_pushstring(L, msg.c_str());
    return false;
}

// `eqFallback`: `==` between two userdata that no overload of `__eq` takes is false, not an error.
int DispatchOverloads(lua_State* L, const LuaMethod& m, const LuaTypeDesc* owner, bool instance, int base,
                      bool eqFallback = false) {
    return Guarded(L, [&]() -> int {
        // Overloads hidden by a derived type's method of the same name are still tried.
        for (const LuaTypeDesc* o = owner; o; o = o->base) {
            // The first round uses the method the thunk was bound to; the later ones search each
            // base by name.
            const LuaMethod* method = (o == owner) ? &m : nullptr;
            if (!method) {
                for (auto& cand : (instance ? o->methods : o->staticMethods))
                    if (cand.name == m.name) method = &cand;
            }
            if (!method) continue;
            void* self = nullptr;
            // Self is cast to `o`, the type whose overloads are tried in this round, since they
            // expect a pointer to it. A failure ends the dispatch with the message SelfFor pushed.
            if (instance && !SelfFor(L, o, *method, self)) return -1;
            // `base` is the slot of the first argument. With self in slot 1 and two arguments, the
            // top is 3 and n = 3 - 2 + 1 = 2.
            int n = lua_gettop(L) - base + 1;
            for (auto& ov : method->overloads) {
                // The first match wins, so the order of the overloads decides between two that
                // both accept the arguments.
                if (ov->Match(L, base, n)) return ov->Call(L, self, base);
            }
            // Static methods, operators and constructors use the overloads of `m` alone; the bases
            // are not searched for them.
            if (!instance) break;
        }
        int n = lua_gettop(L) - base + 1;
        if (eqFallback && n == 2 && lua_type(L, base) == LUA_TUSERDATA && lua_type(L, base + 1) == LUA_TUSERDATA) {
            lua_pushboolean(L, 0);
            return 1;
        }
        std::string msg = "no overload of " + owner->FullName() + "." + m.name + " matches the arguments " +
                          ArgList(L, base, n < 0 ? 0 : n) + "; overloads:" + Candidates(m);
        lua_pushstring(L, msg.c_str());
        return -1;
    });
}

// Upvalue 1: the method; upvalue 2: whether it is an instance method, which the choice of thunk
// already says (one API call less on every call).
int InstanceMethodThunk(lua_State* L) {
    auto* m = static_cast<const LuaMethod*>(lua_touserdata(L, lua_upvalueindex(1)));
    return RaiseIfFailed(L, DispatchOverloads(L, *m, m->owner, true, 2));
}
int StaticMethodThunk(lua_State* L) {
    auto* m = static_cast<const LuaMethod*>(lua_touserdata(L, lua_upvalueindex(1)));
    return RaiseIfFailed(L, DispatchOverloads(L, *m, m->owner, false, 1));
}

// Both operands count as arguments from slot 1. Lua runs a metamethod when either operand supplies
// it, so the first one need not be a box of this type.
int OperatorThunk(lua_State* L) {
    auto* m = static_cast<const LuaMethod*>(lua_touserdata(L, lua_upvalueindex(1)));
    return RaiseIfFailed(L, DispatchOverloads(L, *m, m->owner, false, 1, m->name == "__eq"));
}

// Runs as `__call` of a type table. Lua passes the table itself as argument 1, so the
// constructor's arguments start at 2.
int ConstructorThunk(lua_State* L) {
    auto* d = static_cast<const LuaTypeDesc*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (d->constructor.overloads.empty()) {
        return RaiseBuilt(L, [&] { return d->FullName() + " has no public constructor"; });
    }
    return RaiseIfFailed(L, DispatchOverloads(L, d->constructor, d, false, 2));
}

// The closure stores the address of `m`, not a copy, so the method has to stay where it is for as
// long as the Lua state can call it. The owner is set here because the thunks read it from the
// method.
void PushMethodClosure(lua_State* L, LuaMethod& m, const LuaTypeDesc* owner, bool instance) {
    m.owner = owner;
    lua_pushlightuserdata(L, &m);
    lua_pushboolean(L, instance);
    lua_pushcclosure(L, instance ? InstanceMethodThunk : StaticMethodThunk, 2);
}

// ---- instance side ----

int PropertyGet(lua_State* L, const LuaProperty* p) {
    return Guarded(L, [&]() -> int {
        LuaBox* box = LuaToBox(L, 1);
        // InstanceIndex has already made sure that slot 1 holds a box of the right type, so only a
        // destroyed object is left to rule out before the cast.
        if (LuaBoxIsDead(box)) {
            std::string msg = "cannot read " + p->owner->FullName() + "." + p->name + ": the " +
                              box->type->FullName() + " has been destroyed";
            lua_pushstring(L, msg.c_str());
            return -1;
        }
        void* self = LuaBoxCast(box, p->owner);
        if (!self) {
            lua_pushstring(L, ("cannot read " + p->owner->FullName() + "." + p->name).c_str());
            return -1;
        }
        return p->get->Get(L, self);
    });
}

int InstanceIndex(lua_State* L) {
    // upvalue 1: members table, upvalue 2: the type. Every method call comes through here, so
    // the member is looked up before the object is checked (the lookup changes nothing, and the
    // check still decides before anything is returned) and each step is one API call.
    auto* d = static_cast<const LuaTypeDesc*>(lua_touserdata(L, lua_upvalueindex(2)));
    lua_pushvalue(L, 2);
    // The members table holds a ready closure for a method and a light userdata for a property, so
    // the type of the raw value picks the path below.
    int member = lua_rawget(L, lua_upvalueindex(1));
    LuaBox* box = LuaToBox(L, 1);
    // Comparing the pointers first spares the IsA call when the box has exactly this type.
    if (!box || !box->type || (box->type != d && !box->type->IsA(d))) return RaiseNotABox(L, d, "__index", 1);
    if (member == LUA_TFUNCTION) return 1;
    if (member == LUA_TLIGHTUSERDATA) {
        auto* p = static_cast<const LuaProperty*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return RaiseIfFailed(L, PropertyGet(L, p));
    }
    lua_pop(L, 1);
    const char* key = PlainKey(L, 2);
    if (!key) return 0;
    // A name that the description lacks may still be a field in the type registry, but only engine
    // objects are looked up there. For other boxes an unknown key reads as nil.
    if (box->kind == LuaBoxKind::Engine) {
        Object* obj = static_cast<LuaHandleBox*>(box)->ref.Get();
        if (!obj) {
            return RaiseBuilt(L, [&] { return "cannot read " + box->type->FullName() + "." + key + ": the object has been destroyed"; });
        }
        // When GetField finds nothing, the zero results make the expression nil in the script.
        int r = Guarded(L, [&]() -> int { return LuaReflection::GetField(L, *obj, key) ? 1 : 0; });
        return RaiseIfFailed(L, r);
    }
    return 0;
}

// Lua calls this with the object, the key and the value in slots 1 to 3. The order of attempts is
// a declared property, then a field known to reflection, then an error.
int InstanceNewIndex(lua_State* L) {
    auto* owner = static_cast<const LuaTypeDesc*>(lua_touserdata(L, lua_upvalueindex(2)));
    LuaBox* box = OwnBox(L, owner);
    if (!box) return RaiseNotABox(L, owner, "__newindex", 1);
    int r = Guarded(L, [&]() -> int {
        const LuaTypeDesc* d = box->type;
        const char* key = PlainKey(L, 2);
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(1));
        const LuaProperty* p = lua_islightuserdata(L, -1) ? static_cast<const LuaProperty*>(lua_touserdata(L, -1)) : nullptr;
        lua_pop(L, 1);
        auto name = [key] { return std::string(key ? key : "?"); };
        // This test has to stay ahead of the SetField call below, which dereferences ref.Get()
        // without checking it again.
        if (LuaBoxIsDead(box)) {
            lua_pushstring(L, ("cannot set " + d->FullName() + "." + name() + ": the object has been destroyed").c_str());
            return -1;
        }
        if (p) {
            if (!p->set) {
                lua_pushstring(L, (p->owner->FullName() + "." + name() + " is read-only").c_str());
                return -1;
            }
            void* self = LuaBoxCast(box, p->owner);
            // A failed cast and a value that the setter does not accept share one message, which
            // names the expected type when the property can tell it.
            if (!self || !p->set->Set(L, self, 3)) {
                char buf[128];
                std::string msg = "cannot set " + p->owner->FullName() + "." + name() + ": expected " +
                                  (p->type ? p->type() : std::string("a value")) + ", got " +
                                  LuaBinder::DescribeValue(L, 3, buf, sizeof buf);
                lua_pushstring(L, msg.c_str());
                return -1;
            }
            return 0;
        }
        if (key && box->kind == LuaBoxKind::Engine) {
            // 1 means the field was stored and -1 that the value did not fit. Other results fall
            // through to the message about a missing member.
            int set = LuaReflection::SetField(L, *static_cast<LuaHandleBox*>(box)->ref.Get(), key, 3);
            if (set == 1) return 0;
            if (set == -1) {
                lua_pushstring(L, ("cannot set " + d->FullName() + "." + name() + ": the value has the wrong type").c_str());
                return -1;
            }
        }
        lua_pushstring(L, (d->FullName() + " has no writable member '" + name() + "'").c_str());
        return -1;
    });
    return RaiseIfFailed(L, r);
}

int BoxGc(lua_State* L) {
    // The collector passes only boxes of this type, some already finalized by a script that
    // called `__gc` itself; those are left alone, since an error raised here would surface in
    // whatever allocation ran the collector.
    auto* d = static_cast<const LuaTypeDesc*>(lua_touserdata(L, lua_upvalueindex(1)));
    // Something that is no userdata can only come from a direct call, so raising an error here
    // does not disturb a collection.
    if (lua_type(L, 1) != LUA_TUSERDATA) return RaiseNotABox(L, d, "__gc", 1);
    LuaBox* box = OwnBox(L, d);
    if (!box) return 0;
    // A value lives inside the userdata, so only its destructor runs and Lua frees the memory.
    // Destroying a handle box lets go of its references, including a shared owner.
    if (box->kind == LuaBoxKind::Value) {
        if (box->type->destroyValue) box->type->destroyValue(box->ptr);
    } else {
        static_cast<LuaHandleBox*>(box)->~LuaHandleBox();
    }
    // With the magic cleared LuaToBox refuses this box, so a second `__gc` call cannot run the
    // destructor again.
    box->magic = 0;
    return 0;
}

// The pointer that equality compares. A destroyed engine object yields null, so boxes of two
// different destroyed objects compare equal.
const void* Identity(LuaBox* b) {
    if (b->kind == LuaBoxKind::Engine) return static_cast<LuaHandleBox*>(b)->ref.Get();
    return b->ptr;
}

int DefaultEq(lua_State* L) {
    // Lua calls `__eq` only for two userdata; other operands come from a direct call.
    auto* d = static_cast<const LuaTypeDesc*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_type(L, 1) != LUA_TUSERDATA) return RaiseNotABox(L, d, "__eq", 1);
    if (lua_type(L, 2) != LUA_TUSERDATA) return RaiseNotABox(L, d, "__eq", 2);
    LuaBox* a = LuaToBox(L, 1);
    LuaBox* b = LuaToBox(L, 2);
    // A userdata that is not a box, or one already finalized, makes the result false instead of
    // raising an error.
    lua_pushboolean(L, a && b && Identity(a) == Identity(b));
    return 1;
}

int DefaultToString(lua_State* L) {
    auto* d = static_cast<const LuaTypeDesc*>(lua_touserdata(L, lua_upvalueindex(1)));
    LuaBox* box = OwnBox(L, d);
    if (!box) return RaiseNotABox(L, d, "__tostring", 1);
    if (box->kind == LuaBoxKind::Engine) {
        Object* o = static_cast<LuaHandleBox*>(box)->ref.Get();
        if (!o) {
            lua_pushstring(L, "null");
            return 1;
        }
        // The string lives in the inner block, so it is destroyed before lua_error leaves this
        // function. Only `r` has to survive the block.
        int r;
        {
            std::string s;
            r = Guarded(L, [&]() -> int {
                s = o->name() + " (" + box->type->FullName() + ")";
                return 0;
            });
            if (r == 0) lua_pushlstring(L, s.data(), s.size());
        }
        if (r < 0) return lua_error(L);
        return 1;
    }
    lua_pushfstring(L, "%s: %p", box->type->FullName().c_str(), box->ptr);
    return 1;
}

void AddMembers(lua_State* L, int members, LuaTypeDesc* d) {
    // Bases first, so a derived type's member of the same name wins.
    if (d->base) AddMembers(L, members, d->base);
    for (auto& m : d->methods) {
        PushMethodClosure(L, m, d, true);
        lua_setfield(L, members, m.name.c_str());
    }
    for (auto& p : d->properties) {
        // The owner is the declaring type, not the derived one being built: the accessors expect a
        // pointer to the declaring type, and LuaBoxCast converts to it. Lua keeps the address of
        // `p`, so the property must not move afterwards.
        p.owner = d;
        lua_pushlightuserdata(L, &p);
        lua_setfield(L, members, p.name.c_str());
    }
}

// Leaves the finished metatable on top of the stack, where PushMetatable picks it up.
void BuildMetatable(lua_State* L, LuaTypeDesc* d) {
    lua_newtable(L);
    int mt = lua_gettop(L);
    lua_pushstring(L, d->FullName().c_str());
    lua_setfield(L, mt, "__name");
    lua_newtable(L);
    int members = lua_gettop(L);
    // Inherited members are copied into the same table, so a single raw lookup finds a member at
    // any depth. `__index` and `__newindex` share this table as their first upvalue.
    AddMembers(L, members, d);
    lua_pushvalue(L, members);
    lua_pushlightuserdata(L, d);
    lua_pushcclosure(L, InstanceIndex, 2);
    lua_setfield(L, mt, "__index");
    lua_pushvalue(L, members);
    lua_pushlightuserdata(L, d);
    lua_pushcclosure(L, InstanceNewIndex, 2);
    lua_setfield(L, mt, "__newindex");
    lua_pop(L, 1);  // members
    bool trivial = d->kind == LuaBoxKind::Value && !d->destroyValue;
    auto metamethod = [&](const char* name, lua_CFunction f) {
        lua_pushlightuserdata(L, d);
        lua_pushcclosure(L, f, 1);
        lua_setfield(L, mt, name);
    };
    // Boxes whose value needs no destructor get no `__gc`, which spares the collector a finalizer
    // call for each. Lua marks an object for finalization when its metatable is set, so the field
    // has to be present by then.
    if (!trivial) metamethod("__gc", BoxGc);
    metamethod("__eq", DefaultEq);
    metamethod("__tostring", DefaultToString);
    // getmetatable(obj) gives the type's name; the metamethods stay out of scripts' reach.
    lua_pushstring(L, d->FullName().c_str());
    lua_setfield(L, mt, "__metatable");
    // Runs after the defaults are in place, so an operator declared by the type replaces the
    // default `__eq` or `__tostring`. The walk goes from the derived type to its bases, and the
    // nearest declaration is kept.
    for (LuaTypeDesc* o = d; o; o = o->base) {
        for (auto& op : o->operators) {
            lua_getfield(L, mt, op.name.c_str());
            // The C function behind the entry tells a declared operator, which stays, from a
            // default, which may be replaced.
            bool taken = lua_tocfunction(L, -1) == OperatorThunk;
            lua_pop(L, 1);
            if (taken) continue;
            op.owner = o;
            lua_pushlightuserdata(L, &op);
            lua_pushcclosure(L, OperatorThunk, 1);
            lua_setfield(L, mt, op.name.c_str());
        }
    }
}

// ---- static side ----

int StaticIndex(lua_State* L) {
    // upvalue 1: static properties (name → lightuserdata), upvalue 2: base type table or nil
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_islightuserdata(L, -1)) {
        auto* p = static_cast<const LuaProperty*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        // Static accessors have no object, so self is null.
        return RaiseIfFailed(L, Guarded(L, [&]() -> int { return p->get->Get(L, nullptr); }));
    }
    lua_pop(L, 1);
    if (lua_istable(L, lua_upvalueindex(2))) {
        lua_pushvalue(L, 2);
        // This is not a raw access, so the `__index` of the base table runs in turn and the search
        // climbs the whole chain of bases.
        lua_gettable(L, lua_upvalueindex(2));
        return 1;
    }
    return 0;
}

// Lua calls `__newindex` only for keys that the type table does not hold itself. A static property
// of this type comes first, then a member of the bases, and anything else becomes a new entry.
int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_islightuserdata(L, -1)) {
        auto* p = static_cast<const LuaProperty*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        int r = Guarded(L, [&]() -> int {
            if (!p->set) {
                lua_pushstring(L, (p->owner->FullName() + "." + p->name + " is read-only").c_str());
                return -1;
            }
            if (!p->set->Set(L, nullptr, 3)) {
                char buf[128];
                std::string msg = "cannot set " + p->owner->FullName() + "." + p->name + ": expected " +
                                  (p->type ? p->type() : std::string("a value")) + ", got " +
                                  LuaBinder::DescribeValue(L, 3, buf, sizeof buf);
                lua_pushstring(L, msg.c_str());
                return -1;
            }
            return 0;
        });
        return RaiseIfFailed(L, r);
    }
    lua_pop(L, 1);
    if (lua_istable(L, lua_upvalueindex(2))) {
        // A static member inherited from the base.
        lua_pushvalue(L, 2);
        lua_gettable(L, lua_upvalueindex(2));
        bool inherited = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (inherited) {
            lua_pushvalue(L, 2);
            lua_pushvalue(L, 3);
            // Also not raw: for a static property, the `__newindex` of the base applies its setter
            // or its read-only error.
            lua_settable(L, lua_upvalueindex(2));
            return 0;
        }
    }
    // Scripts may add their own fields to type tables (extension functions).
    if (!lua_istable(L, 1)) return luaL_error(L, "a type table's __newindex expects a type table, got %s", luaL_typename(L, 1));
    // Takes the key and the value from slots 2 and 3. An ordinary set would find the key absent
    // and call this function again.
    lua_rawset(L, 1);
    return 0;
}

int TypeToString(lua_State* L) {
    auto* d = static_cast<const LuaTypeDesc*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_pushfstring(L, "type %s", d->FullName().c_str());
    return 1;
}

// Static methods and enum values go straight into the table, where Lua finds them without a
// metamethod. Static properties have to run native code on access, so they sit in a separate table
// behind StaticIndex and StaticNewIndex. The type table is left on top of the stack.
void BuildTypeTable(lua_State* L, LuaTypeDesc* d) {
    lua_newtable(L);
    int t = lua_gettop(L);
    for (auto& m : d->staticMethods) {
        PushMethodClosure(L, m, d, false);
        lua_setfield(L, t, m.name.c_str());
    }
    for (auto& [name, value] : d->enumValues) {
        lua_pushinteger(L, static_cast<lua_Integer>(value));
        lua_setfield(L, t, name.c_str());
    }
    lua_newtable(L);  // metatable
    int mt = lua_gettop(L);
    lua_newtable(L);
    int props = lua_gettop(L);
    for (auto& p : d->staticProperties) {
        p.owner = d;
        lua_pushlightuserdata(L, &p);
        lua_setfield(L, props, p.name.c_str());
    }
    // The base's table is built here if it does not exist yet, and the two closures hold it as an
    // upvalue. A nil ends the chain of bases.
    if (d->base) LuaBinder::PushTypeTable(L, d->base); else lua_pushnil(L);
    int baseTable = lua_gettop(L);
    lua_pushvalue(L, props);
    lua_pushvalue(L, baseTable);
    lua_pushcclosure(L, StaticIndex, 2);
    lua_setfield(L, mt, "__index");
    lua_pushvalue(L, props);
    lua_pushvalue(L, baseTable);
    lua_pushcclosure(L, StaticNewIndex, 2);
    lua_setfield(L, mt, "__newindex");
    // Drops `props` and the base table, which the closures now hold, so the metatable is on top
    // again for the fields below.
    lua_settop(L, mt);
    // DispatchOverloads never sets an owner, and the constructor does not pass through
    // PushMethodClosure, so it is filled in here.
    d->constructor.owner = d;
    lua_pushlightuserdata(L, d);
    lua_pushcclosure(L, ConstructorThunk, 1);
    lua_setfield(L, mt, "__call");
    lua_pushlightuserdata(L, d);
    lua_pushcclosure(L, TypeToString, 1);
    lua_setfield(L, mt, "__tostring");
    lua_pushfstring(L, "type %s", d->FullName().c_str());
    lua_setfield(L, mt, "__metatable");
    lua_setmetatable(L, t);
}

// ---- namespaces ----

int NamespaceIndex(lua_State* L) {
    const char* ns = lua_tostring(L, lua_upvalueindex(1));
    if (!lua_istable(L, 1)) return luaL_error(L, "%s.__index expects the namespace table, got %s", ns, luaL_typename(L, 1));
    const char* name = PlainKey(L, 2);
    if (!name) return 0;
    LuaTypeDesc* d = nullptr;
    int r = Guarded(L, [&]() -> int {
        // The descriptor leaves through `d`, because the return value of a guarded body only
        // reports success or failure.
        d = LuaTypeRegistry::Find(ns, name);
        return 0;
    });
    if (r < 0) return lua_error(L);
    // An unknown name reads as nil and is not stored, so a type registered later under that name
    // is still found.
    if (!d) return 0;
    LuaBinder::PushTypeTable(L, d);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    // Stores the type table under its name in the namespace, so the next access finds it without
    // coming here.
    lua_rawset(L, 1);
    return 1;
}

// True for nil, for a missing argument and for the box of a destroyed object. Such a box is still
// a userdata, which Lua treats as true, so a plain `if obj` in a script would not notice the loss.
int IsNull(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    LuaBox* box = LuaToBox(L, 1);
    lua_pushboolean(L, box && LuaBoxIsDead(box));
    return 1;
}

// Creates a global table that starts with only IsNull; NamespaceIndex adds type tables as scripts
// ask for them.
void InstallNamespace(lua_State* L, const char* ns) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, ns);
    lua_pushcclosure(L, NamespaceIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, ns);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pushcfunction(L, IsNull);
    lua_setfield(L, -2, "IsNull");
    lua_setglobal(L, ns);
}

// ---- native functions ----

using NativeFn = std::function<int(lua_State*)>;
const char* const kNativeFnMeta = "Engine.NativeFunction";

struct NativeFnBox {
    NativeFn fn;
    // Turns false once `fn` has been destroyed. When a state closes, another finalizer may still
    // call a closure whose box is already finalized, and NativeFnThunk notices it by this flag.
    bool live = true;
};

int NativeFnGc(lua_State* L) {
    // Gives null for anything but a box of this kind, so a direct call with another value does
    // nothing.
    auto* box = static_cast<NativeFnBox*>(luaL_testudata(L, 1, kNativeFnMeta));
    if (box && box->live) {
        box->live = false;
        box->fn.~NativeFn();
    }
    return 0;
}

int NativeFnThunk(lua_State* L) {
    auto* box = static_cast<NativeFnBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!box->live) return luaL_error(L, "the native function has been finalized");
    // The function's own result is used as the number of Lua results. A negative one raises the
    // value on top of the stack as an error.
    return RaiseIfFailed(L, Guarded(L, [&]() -> int { return box->fn(L); }));
}

}  // namespace

// ---- boxes ----

LuaBox* LuaToBox(lua_State* L, int index) {
    // Only full userdata have both an address and a length: light userdata have length 0.
    auto* box = static_cast<LuaBox*>(lua_touserdata(L, index));
    // The size is checked before `magic` is read, so a smaller userdata from another library is
    // not read past its end.
    if (!box || lua_rawlen(L, index) < sizeof(LuaBox)) return nullptr;
    return box->magic == LuaBox::kMagic ? box : nullptr;
}

// Only boxes of kind Engine can be dead. Values, shared and borrowed objects give false here, and
// so does a null box.
bool LuaBoxIsDead(const LuaBox* box) {
    return box && box->kind == LuaBoxKind::Engine && !static_cast<const LuaHandleBox*>(box)->ref.Get();
}

// Returns a pointer that fits `target`, or null when the box does not hold such an object. Engine
// objects are tested by their actual type, while plain ones are converted step by step along the
// descriptors.
void* LuaBoxCast(LuaBox* box, const LuaTypeDesc* target) {
    if (!box || !target) return nullptr;
    if (box->kind == LuaBoxKind::Engine) {
        Object* obj = static_cast<LuaHandleBox*>(box)->ref.Get();
        if (!obj) return nullptr;
        if (!target->fromObject && target->engineType) {
            // A type made from the field registry: ask the registry what the object is.
            const TypeInfo* info = TypeRegistry::FindFor(*obj);
            return info && info->IsA(*target->engineType) ? obj : nullptr;
        }
        if (target->fromObject) return target->fromObject(obj);
        // A target with neither a converter nor a registry type can only match exactly.
        return box->type == target ? obj : nullptr;
    }
    void* p = box->ptr;
    for (const LuaTypeDesc* d = box->type; d; d = d->base) {
        if (d == target) return p;
        if (!d->toBase) break;
        // A base may lie at another address inside the object, so each step adjusts the pointer.
        // For a box of C that derives from B and B from A, reaching A takes two conversions: C to
        // B, then B to A. A step without a converter ends the walk with no match.
        p = d->toBase(p);
    }
    return nullptr;
}

// Leaves the box on the stack and returns raw storage inside it. The caller has to construct the
// value there, because `__gc` will later destroy it if the type has a destructor to run.
void* LuaNewValueBox(lua_State* L, LuaTypeDesc* desc) {
    size_t offset = ValueOffset(desc);
    void* mem = lua_newuserdata(L, offset + desc->valueSize);
    auto* box = new (mem) LuaBox();
    box->kind = LuaBoxKind::Value;
    box->type = desc;
    box->ptr = static_cast<char*>(mem) + offset;
    LuaBinder::PushMetatable(L, desc);
    lua_setmetatable(L, -2);
    return box->ptr;
}

static bool PushCached(lua_State* L, const void* key, const LuaTypeDesc* desc, bool wantOwned) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectCache);
    lua_rawgetp(L, -1, key);
    LuaBox* box = LuaToBox(L, -1);
    // The address alone is not enough: an object and its first member share one, so the type has
    // to match too. A borrowed box does not serve a caller that brings an owner, as it would not
    // keep the object alive.
    if (box && box->ptr == key && box->type == desc && !(wantOwned && box->kind == LuaBoxKind::Borrowed)) {
        lua_remove(L, -2);
        return true;
    }
    // On a miss the stack is left as it was, so the caller can go on to build a new box.
    lua_pop(L, 2);
    return false;
}

static void CacheTop(lua_State* L, const void* key) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectCache);
    lua_pushvalue(L, -2);
    // Replaces an earlier box for the same address, such as a borrowed one that PushCached turned
    // down.
    lua_rawsetp(L, -2, key);
    lua_pop(L, 1);
}

void LuaPushPlain(lua_State* L, void* ptr, LuaTypeDesc* desc, std::shared_ptr<void> owner) {
    if (!ptr) {
        lua_pushnil(L);
        return;
    }
    if (PushCached(L, ptr, desc, owner != nullptr)) return;
    void* mem = lua_newuserdata(L, sizeof(LuaHandleBox));
    auto* box = new (mem) LuaHandleBox();
    // Read before `owner` is moved from below. A borrowed box holds nothing, so the native object
    // has to outlive its use in scripts.
    box->kind = owner ? LuaBoxKind::Shared : LuaBoxKind::Borrowed;
    box->type = desc;
    box->ptr = ptr;
    box->strong = std::move(owner);
    LuaBinder::PushMetatable(L, desc);
    lua_setmetatable(L, -2);
    CacheTop(L, ptr);
}

void LuaPushEngineObject(lua_State* L, Object* obj, LuaTypeDesc* staticDesc, std::shared_ptr<void> keep) {
    // An object that no shared_ptr owns, such as one still in its constructor or already in its
    // destructor, is pushed as nil, like a destroyed one.
    if (!obj || obj->IsDestroyed() || obj->weak_from_this().expired()) {
        lua_pushnil(L);
        return;
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectCache);
    lua_rawgetp(L, -1, obj);
    // The cache is keyed by address, and a new object may take the address of a dead one.
    // Comparing through the box's reference rules out the box of the earlier object.
    if (LuaBox* cached = LuaToBox(L, -1); cached && cached->kind == LuaBoxKind::Engine &&
                                          static_cast<LuaHandleBox*>(cached)->ref.Get() == obj) {
        auto* hb = static_cast<LuaHandleBox*>(cached);
        // A box first pushed without an owner takes it over now and keeps the object alive from
        // here on.
        if (keep && !hb->strong) hb->strong = std::move(keep);
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 2);
    // Looks up the object's actual type, so a script sees the derived members even when native
    // code returns a base pointer. If that type has no full binding, a descriptor made from the
    // field registry is tried, and the static type comes last.
    LuaTypeDesc* desc = LuaTypeRegistry::Find(typeid(*obj));
    if (!desc || desc->opaque) {
        if (auto* info = TypeRegistry::FindFor(*obj)) desc = LuaTypeRegistry::ForEngineType(info);
    }
    if (!desc || desc->opaque) desc = staticDesc;
    void* mem = lua_newuserdata(L, sizeof(LuaHandleBox));
    auto* box = new (mem) LuaHandleBox();
    box->kind = LuaBoxKind::Engine;
    box->type = desc;
    box->ptr = obj;
    box->ref = Ref<Object>(obj);
    box->strong = std::move(keep);
    LuaBinder::PushMetatable(L, desc);
    lua_setmetatable(L, -2);
    CacheTop(L, obj);
    // Only new boxes are recorded; SweepDestroyed walks this list to clear the cache.
    LuaStateCore::From(L)->tracked.emplace_back(obj, Ref<Object>(obj));
}

LuaTypeDesc* LuaOpaqueDesc(const std::type_info& type, LuaBoxKind kind, size_t size, size_t align,
                           void (*destroy)(void*)) {
    // A type that is already known keeps its descriptor, so the kind, size and destructor passed
    // here count only on the first call.
    if (auto* d = LuaTypeRegistry::Find(type)) return d;
    std::string full = DemangledName(type);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    LuaTypeDesc& d = LuaTypeRegistry::AddOpaque(type, full.rfind("Tovela::", 0) == 0 ? "Tovela" : "Engine",
                                                ShortTypeName(full));
    d.kind = kind;
    d.valueSize = size;
    d.valueAlign = align ? align : alignof(std::max_align_t);
    d.destroyValue = destroy;
    return &d;
}

void LuaPushNativeFunction(lua_State* L, std::function<int(lua_State*)> call) {
    void* mem = lua_newuserdata(L, sizeof(NativeFnBox));
    new (mem) NativeFnBox{std::move(call)};
    // Creates the metatable on the first call in a state and pushes the existing one afterwards;
    // it is on top of the stack either way.
    if (luaL_newmetatable(L, kNativeFnMeta)) {
        lua_pushcfunction(L, NativeFnGc);
        lua_setfield(L, -2, "__gc");
        lua_pushstring(L, kNativeFnMeta);
        lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
    // The closure takes the userdata as its upvalue, so the wrapped function lives as long as the
    // closure can be called.
    lua_pushcclosure(L, NativeFnThunk, 1);
}

// ---- LuaBinder ----

void LuaBinder::Install(lua_State* L) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "v");
    // Weak values let the cache find a box that is still in use without keeping it alive itself.
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kObjectCache);
    lua_newtable(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kTypeTables);
    lua_newtable(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kMetatables);
    InstallNamespace(L, "Engine");
    InstallNamespace(L, "Tovela");
}

void LuaBinder::PushMetatable(lua_State* L, const LuaTypeDesc* desc) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kMetatables);
    if (lua_rawgetp(L, -1, desc) == LUA_TTABLE) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    // The descriptor is const to callers, but building writes the owner into its methods,
    // properties and operators.
    BuildMetatable(L, const_cast<LuaTypeDesc*>(desc));
    lua_pushvalue(L, -1);
    // The stack holds the registry table, the metatable and its copy. The set consumes the copy,
    // and removing the registry table leaves just the metatable.
    lua_rawsetp(L, -3, desc);
    lua_remove(L, -2);
}

void LuaBinder::PushTypeTable(lua_State* L, const LuaTypeDesc* desc) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kTypeTables);
    if (lua_rawgetp(L, -1, desc) == LUA_TTABLE) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    // Building pushes the base's type table through this same function, so a base shared by
    // several types gets one table.
    BuildTypeTable(L, const_cast<LuaTypeDesc*>(desc));
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, desc);
    lua_remove(L, -2);
}

// Looks at no more than `budget` entries per call and goes on from where the last call stopped,
// which spreads the cost of a long list. An entry leaves the list when its object is destroyed or
// its box has been collected.
void LuaBinder::SweepDestroyed(lua_State* L, int budget) {
    LuaStateCore* core = LuaStateCore::From(L);
    auto& list = core->tracked;
    if (list.empty()) return;
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectCache);
    int cache = lua_gettop(L);
    for (int i = 0; i < budget && !list.empty(); ++i) {
        if (core->sweepCursor >= list.size()) core->sweepCursor = 0;
        auto& [raw, ref] = list[core->sweepCursor];
        if (ref.Get()) {
            // Still alive; keep it unless its box has been collected.
            lua_rawgetp(L, cache, raw);
            bool boxed = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (boxed) {
                ++core->sweepCursor;
                continue;
            }
        } else {
            lua_rawgetp(L, cache, raw);
            LuaBox* box = LuaToBox(L, -1);
            // The address may already belong to a new object with a box of its own, and that cache
            // entry has to stay.
            bool stale = box && box->kind == LuaBoxKind::Engine && !static_cast<LuaHandleBox*>(box)->ref.Get();
            lua_pop(L, 1);
            if (stale) {
                lua_pushnil(L);
                lua_rawsetp(L, cache, raw);
            }
        }
        // The last entry fills the gap and the cursor stays, so the moved entry is looked at next.
        // Removing b from [a, b, c] leaves [a, c] with the cursor on c.
        list[core->sweepCursor] = std::move(list.back());
        list.pop_back();
    }
    lua_pop(L, 1);
}

// The result is either `buf` or a string that is not the caller's, so it must be used before `buf`
// goes away or is filled again. A type name longer than the buffer is cut.
const char* LuaBinder::DescribeValue(lua_State* L, int index, char* buf, int size) {
    if (LuaBox* box = LuaToBox(L, index)) {
        std::snprintf(buf, static_cast<size_t>(size), "%s%s", LuaBoxIsDead(box) ? "destroyed " : "",
                      box->type->FullName().c_str());
        return buf;
    }
    int t = lua_type(L, index);
    // Lua has one type name for both kinds of number, so integers are told apart here, while a
    // float is reported as "number".
    if (t == LUA_TNUMBER && lua_isinteger(L, index)) return "integer";
    return t == LUA_TNONE ? "nothing" : lua_typename(L, t);
}

}  // namespace Engine
