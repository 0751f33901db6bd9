/*
 * Runs a Lua function as a coroutine driven by a native task. Start puts the function on a new Lua
 * thread; Run resumes it, has Classify turn the yielded value into a Wait, and suspends on the
 * matching awaitable before the next resume. The task ends when the function returns, raises an
 * error or yields something it cannot wait for, or when the state is gone.
 */
#include "platform/lua/LuaTask.h"

#include <lua.hpp>

#include "platform/engine/Component.h"
#include "platform/lua/LuaBox.h"
#include "platform/lua/LuaStack.h"

namespace Engine {

namespace {

enum class WaitKind { Frame, Scaled, Real, Until, Fail };

struct Wait {
    WaitKind kind = WaitKind::Frame;
    float seconds = 0;
    LuaRef awaited;                 // the yielded object, kept alive while waited on
    const LuaTypeDesc* awaitType = nullptr;
};

const LuaTypeDesc* AwaitableType(LuaBox* box) {
    // The nearest type in the base chain that has isDone wins, and AwaitedDone casts the box to
    // that same type before calling it.
    for (const LuaTypeDesc* d = box->type; d; d = d->base)
        if (d->isDone) return d;
    return nullptr;
}

Wait Classify(lua_State* co) {
    Wait w;
    int n = lua_gettop(co);
    // A bare yield or nil waits one frame. Only the last of several yielded values counts:
    // yielding 2, nil also waits one frame.
    if (n == 0 || lua_isnil(co, n)) return w;
    if (lua_type(co, n) == LUA_TNUMBER) {
        w.kind = WaitKind::Scaled;
        w.seconds = static_cast<float>(lua_tonumber(co, n));
        return w;
    }
    if (LuaBox* box = LuaToBox(co, n)) {
        if (auto* s = LuaBoxGet<WaitForSeconds>(box)) {
            w.kind = WaitKind::Scaled;
            w.seconds = s->seconds;
            return w;
        }
        if (auto* s = LuaBoxGet<WaitForSecondsRealtime>(box)) {
            w.kind = WaitKind::Real;
            w.seconds = s->seconds;
            return w;
        }
        if (const LuaTypeDesc* d = AwaitableType(box)) {
            w.kind = WaitKind::Until;
            // Taken while the object is still on the coroutine's stack, which Run clears right
            // after.
            w.awaited = LuaRef(co, n);
            w.awaitType = d;
            return w;
        }
    }
    w.kind = WaitKind::Fail;
    return w;
}

bool AwaitedDone(const LuaRef& ref, const LuaTypeDesc* type) {
    lua_State* L = ref.state();
    // A closed state ends the wait; Run then finds no state and finishes.
    if (!L) return true;
    ref.Push(L);
    LuaBox* box = LuaToBox(L, -1);
    void* p = box ? LuaBoxCast(box, type) : nullptr;
    // An object that no longer casts, such as a destroyed one, counts as done, so the script is
    // not left waiting forever.
    bool done = !p || type->isDone(p);
    lua_pop(L, 1);
    return done;
}

void Report(LuaStateCore* core, lua_State* L, lua_State* co) {
    const char* msg = lua_tostring(co, -1);
    std::string message = msg ? msg : "(error object is not a string)";
    // A failed resume leaves the coroutine's stack unwound, so its frames can still be read here.
    luaL_traceback(L, co, nullptr, 0);
    std::string traceback = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    core->ReportError("frame task", message, traceback);
}

WaitUntil UntilDone(const Wait& w) {
    return WaitUntil([](const LuaRef& awaited, const LuaTypeDesc* type) { return AwaitedDone(awaited, type); }, w.awaited,
                     w.awaitType);
}

// Locals that live across a suspension are declared once, outside the loop and any switch: g++ 12
// destroys variables of a case block that spans a co_await twice.
Task Run(LuaRef thread) {
    Wait w;
    for (;;) {
        lua_State* L = thread.state();
        if (!L) co_return;
        LuaStateCore* core = thread.core();
        thread.Push(L);
        lua_State* co = lua_tothread(L, -1);
        // The registry reference in thread keeps the coroutine alive after this pop.
        lua_pop(L, 1);
        int status;
        {
            // First the function alone is on the thread's stack; later the stack is empty.
            LuaCallScope scope(core);
            status = lua_resume(co, L, 0);
        }
        if (!thread.valid()) co_return;
        if (status == LUA_OK) co_return;
        if (status != LUA_YIELD) {
            Report(core, L, co);
            co_return;
        }
        w = Classify(co);
        // The next resume passes whatever is on this stack as the results of yield, so the yielded
        // values must go.
        lua_settop(co, 0);
        if (w.kind == WaitKind::Fail) {
            core->ReportError("frame task", "a Lua frame task yielded a value it cannot wait for", "");
            co_return;
        }
        if (w.kind == WaitKind::Frame) {
            co_await NextFrame();
        } else if (w.kind == WaitKind::Scaled) {
            co_await WaitForSeconds(w.seconds);
        } else if (w.kind == WaitKind::Real) {
            co_await WaitForSecondsRealtime(w.seconds);
        } else {
            co_await UntilDone(w);
        }
        // Releases the awaited object before the script runs again.
        w = Wait();
    }
}

}  // namespace

TaskHandle LuaTask::Start(Behaviour& owner, const LuaFunction& fn) {
    lua_State* L = fn.state();
    if (!L || fn.type() != LUA_TFUNCTION) return {};
    lua_State* co = lua_newthread(L);
    // Anchors the new thread before the pop, or the collector could take it.
    LuaRef thread(L, -1);
    lua_pop(L, 1);
    fn.Push(co);
    return owner.StartTask(Run(thread));
}

}  // namespace Engine
