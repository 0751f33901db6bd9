/*
 * Hands registry references over for later release and gathers Lua errors into one count and hook.
 */
#include "platform/lua/LuaStateCore.h"

#include <lua.hpp>

#include "platform/engine/Log.h"

namespace Engine {

void LuaStateCore::QueueUnref(int ref) {
    // Neither value names a registry slot, so there is nothing to release.
    if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
    std::lock_guard<std::mutex> lock(mutex_);
    unrefs_.push_back(ref);
}

std::vector<int> LuaStateCore::TakeUnrefs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(unrefs_, {});
}

void LuaStateCore::ReportError(const std::string& where, const std::string& message,
                               const std::string& traceback) {
    std::string line = where.empty() ? message : where + ": " + message;
    if (!traceback.empty()) line += "\n" + traceback;
    Log::Error(line);
    NoteError(line);
}

void LuaStateCore::NoteError(const std::string& line) {
    ++errorCount_;
    if (onError) onError(line);
}

LuaStateCore* LuaStateCore::From(lua_State* L) {
    // Lua copies the main thread's extra space into each new coroutine, so a coroutine finds the
    // same core.
    return *static_cast<LuaStateCore**>(lua_getextraspace(L));
}

}  // namespace Engine
