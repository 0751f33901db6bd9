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
    for (const LuaTypeDesc* d = box->type; d; d = d->base)
        if (d->isDone) return d;
    return nullptr;
}

Wait Classify(lua_State* co) {
    Wait w;
    int n = lua_gettop(co);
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
    if (!L) return true;
    ref.Push(L);
    LuaBox* box = LuaToBox(L, -1);
    void* p = box ? LuaBoxCast(box, type) : nullptr;
    bool done = !p || type->isDone(p);
    lua_pop(L, 1);
    return done;
}

void Report(LuaStateCore* core, lua_State* L, lua_State* co) {
    const char* msg = lua_tostring(co, -1);
    std::string message = msg ? msg : "(error object is not a string)";
    luaL_traceback(L, co, nullptr, 0);
    std::string traceback = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    core->ReportError("frame task", message, traceback);
}

Task Run(LuaRef thread) {
    for (;;) {
        lua_State* L = thread.state();
        if (!L) co_return;
        LuaStateCore* core = thread.core();
        thread.Push(L);
        lua_State* co = lua_tothread(L, -1);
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
        Wait w = Classify(co);
        lua_settop(co, 0);
        switch (w.kind) {
            case WaitKind::Frame: co_await NextFrame(); break;
            case WaitKind::Scaled: co_await WaitForSeconds(w.seconds); break;
            case WaitKind::Real: co_await WaitForSecondsRealtime(w.seconds); break;
            case WaitKind::Until: {
                LuaRef awaited = w.awaited;
                const LuaTypeDesc* type = w.awaitType;
                co_await WaitUntil([awaited, type] { return AwaitedDone(awaited, type); });
                break;
            }
            case WaitKind::Fail:
                core->ReportError("frame task", "a Lua frame task yielded a value it cannot wait for", "");
                co_return;
        }
    }
}

}  // namespace

TaskHandle LuaTask::Start(Behaviour& owner, const LuaFunction& fn) {
    lua_State* L = fn.state();
    if (!L || fn.type() != LUA_TFUNCTION) return {};
    lua_State* co = lua_newthread(L);
    LuaRef thread(L, -1);
    lua_pop(L, 1);
    fn.Push(co);
    return owner.StartTask(Run(thread));
}

}  // namespace Engine
