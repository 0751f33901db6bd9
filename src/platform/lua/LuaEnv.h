// One Lua environment: a Lua 5.3 state with the standard libraries, the `Engine` and `Tovela`
// namespaces of every registered type, extra module searchers (`AddLoader`) and built-in native
// modules (`AddBuildin`, served through package.preload), and the maintenance the host runs
// once per frame.
//
// Errors of chunks run here are returned, never thrown; errors of Lua callbacks are reported
// through the state's core (logged with chunk and line). `print` writes to the engine log.
//
// Disposing while a Lua call is in progress (a script resetting its own host) only marks the
// environment gone: every reference into it reads as empty from then on, the program's module
// searchers find nothing in it, and the state itself is closed at the next safe point
// (`CloseAbandoned`, called by the host each frame). The LuaEnv object may be deleted meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/lua/LuaRef.h"
#include "platform/lua/LuaStateCore.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace Engine {

class LuaEnv {
public:
    // Gets a dotted module name; returns the chunk's bytes, or nothing when it does not serve
    // the module. It may rewrite the name, which then names the chunk.
    using Loader = std::function<std::optional<std::vector<uint8_t>>(std::string& filepath)>;
    // Says where a loader looked for a module it did not have ("no file '...'"), or "" to say
    // nothing; `require`'s "module not found" message lists it before the interpreter's own
    // search paths.
    using MissNote = std::function<std::string(const std::string& module)>;

    struct Result {
        bool ok = true;
        std::string message;
        std::string traceback;
        std::vector<LuaRef> values;
    };

    LuaEnv();
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    lua_State* L() const { return core_->state(); }
    const std::shared_ptr<LuaStateCore>& core() const { return core_; }
    bool alive() const { return core_->alive(); }

    // Runs source text or a precompiled chunk. `chunkName` is used as Lua shows it
    // (prefix "@" for a file name).
    Result DoString(std::string_view code, const std::string& chunkName = "chunk", bool keepResults = false);

    LuaTable Global() const;
    LuaRef GetGlobal(const std::string& dottedPath) const;

    // Searchers run after package.preload and before the standard file searchers.
    void AddLoader(Loader loader, MissNote whereLooked = nullptr);
    void AddBuildin(const std::string& name, lua_CFunction opener);

    // Per-frame maintenance: releases references native code has dropped and forgets engine
    // objects that no longer exist. Requests no garbage-collection step.
    void Tick();

    void Dispose();
    // Closes states of disposed environments once no call into them is running.
    static void CloseAbandoned();

private:
    static int Searcher(lua_State* L);
    static int SearchImpl(lua_State* L);
    std::shared_ptr<LuaStateCore> core_;
    std::vector<std::pair<Loader, MissNote>> loaders_;
};

}  // namespace Engine
