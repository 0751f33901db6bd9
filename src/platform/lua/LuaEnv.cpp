/*
 * Creates a Lua state with the standard libraries, the engine bindings and a module searcher
 * backed by native loaders, runs chunks in it and closes it. The state hangs on a shared core, and
 * the state's extra space points back to that core, so static callbacks can reach it from a bare
 * `lua_State`. Disposal clears the core's alive flag and parks the core in one list shared by all
 * environments. `CloseAbandoned` closes a parked state only once no call is running in it.
 */
#include "platform/lua/LuaEnv.h"

#include <lua.hpp>

#include "platform/engine/Log.h"
#include "platform/lua/LuaBinder.h"

namespace Engine {

namespace {

// Disposed states whose close waits for the calls running in them to return.
std::vector<std::shared_ptr<LuaStateCore>>& Abandoned() {
    // Shared ownership keeps each core, with its call depth and state pointer, in existence after
    // its LuaEnv is deleted.
    static std::vector<std::shared_ptr<LuaStateCore>> list;
    return list;
}

int Print(lua_State* L) {
    int n = lua_gettop(L);
    std::string line;
    for (int i = 1; i <= n; ++i) {
        size_t len = 0;
        // Pushes the converted text, and `s` points into it, so it is popped only after the copy
        // into `line`.
        const char* s = luaL_tolstring(L, i, &len);
        if (i > 1) line += '\t';
        line.append(s, len);
        lua_pop(L, 1);
    }
    Log::Info(line);
    return 0;
}

// Lua's allocator contract: size zero frees and returns null, and a null `ptr` makes `realloc` a
// plain allocation. A null result for a nonzero size becomes a Lua memory error.
void* Alloc(void*, void* ptr, size_t, size_t nsize) {
    if (nsize == 0) {
        free(ptr);
        return nullptr;
    }
    return realloc(ptr, nsize);
}

// Runs only for errors raised outside any protected call. Lua would abort on return anyway; this
// logs the message first.
int Panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    Log::Error(std::string("unprotected Lua error: ") + (msg ? msg : "?"));
    abort();
}

}  // namespace

LuaEnv::LuaEnv() {
    CloseAbandoned();
    lua_State* L = lua_newstate(Alloc, nullptr);
    lua_atpanic(L, Panic);
    core_ = std::make_shared<LuaStateCore>(L);
    *static_cast<LuaStateCore**>(lua_getextraspace(L)) = core_.get();
    luaL_openlibs(L);
    // Has to follow `luaL_openlibs`, which sets the standard `print` that this replaces.
    lua_pushcfunction(L, Print);
    lua_setglobal(L, "print");
    LuaBinder::Install(L);

    // Our searcher goes right after package.preload.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    int searchers = lua_gettop(L);
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, searchers));
    // Copies from the end so that no entry is overwritten before it has moved: with four
    // searchers, 4 goes to 5, 3 to 4 and 2 to 3, leaving slot 2 free.
    for (lua_Integer i = n; i >= 2; --i) {
        lua_rawgeti(L, searchers, i);
        lua_rawseti(L, searchers, i + 1);
    }
    // A raw pointer that does not keep the LuaEnv alive, so `SearchImpl` checks the core before
    // using it.
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, Searcher, 1);
    lua_rawseti(L, searchers, 2);
    lua_pop(L, 2);
}

LuaEnv::~LuaEnv() { Dispose(); }

// `lua_error` may leave by a long jump, which skips C++ destructors. `SearchImpl` therefore
// returns -1 with the message on the stack, and the error is raised here, after its strings and
// buffers are gone.
int LuaEnv::Searcher(lua_State* L) {
    int r = SearchImpl(L);
    return r < 0 ? lua_error(L) : r;
}

int LuaEnv::SearchImpl(lua_State* L) {
    // A script may dispose of its own environment and go on to `require` in the same call: the
    // state lives until that call returns, but the LuaEnv and its loaders may be gone already.
    if (!LuaStateCore::From(L)->alive()) {
        // A string result is no error: `require` adds it to its "not found" message and tries the
        // next searcher.
        lua_pushstring(L, "\n\tthe Lua environment has been disposed");
        return 1;
    }
    auto* env = static_cast<LuaEnv*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_type(L, 1) != LUA_TSTRING) {
        lua_pushstring(L, "module name must be a string");
        return -1;
    }
    size_t nameLen = 0;
    const char* rawName = lua_tolstring(L, 1, &nameLen);
    std::string name(rawName, nameLen);
    std::optional<std::vector<uint8_t>> bytes;
    std::string path;
    std::string failure;
    std::string notes;
    try {
        // Loaders are asked in the order they were added, and the first to return bytes wins.
        // `path` is reset for each, since the one before may have rewritten it.
        for (auto& [loader, note] : env->loaders_) {
            path = name;
            bytes = loader(path);
            if (bytes) break;
            if (std::string where = note ? note(name) : std::string(); !where.empty()) notes += "\n\t" + where;
        }
    } catch (const std::exception& e) {
        // The exception must not travel through Lua's own frames, so only its text is kept. It
        // also ends the search through the remaining loaders.
        failure = e.what();
    }
    if (!failure.empty()) {
        lua_pushfstring(L, "\n\tmodule loader failed: %s", failure.c_str());
        return 1;
    }
    if (!bytes) {
        if (notes.empty()) notes = "\n\tno module in the program's loaders";
        lua_pushlstring(L, notes.data(), notes.size());
        return 1;
    }
    std::string chunk = "@" + path;
    int rc = luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), chunk.c_str());
    bytes.reset();
    if (rc != LUA_OK) {
        // Same as the standard searchers: a module that exists but does not compile is an error.
        std::string msg = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        lua_pushfstring(L, "error loading module '%s' from '%s':\n\t%s", name.c_str(), path.c_str(), msg.c_str());
        return -1;
    }
    // `require` calls the compiled chunk with the module name and this path, so the chunk sees
    // both in `...`.
    lua_pushlstring(L, path.data(), path.size());
    return 2;
}

LuaEnv::Result LuaEnv::DoString(std::string_view code, const std::string& chunkName, bool keepResults) {
    Result result;
    lua_State* L = this->L();
    if (!L) {
        result.ok = false;
        result.message = "the Lua environment has been disposed";
        return result;
    }
    int top = lua_gettop(L);
    if (luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) != LUA_OK) {
        result.ok = false;
        result.message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, top);
        return result;
    }
    if (!LuaRef::ProtectedCall(L, 0, LUA_MULTRET, result.message, result.traceback)) {
        result.ok = false;
        lua_settop(L, top);
        return result;
    }
    if (keepResults) {
        // With `top` at 3 and two results, indices 4 and 5 are kept. A nil result becomes an empty
        // LuaRef, so positions are preserved.
        for (int i = top + 1; i <= lua_gettop(L); ++i) result.values.emplace_back(L, i);
    }
    lua_settop(L, top);
    return result;
}

LuaTable LuaEnv::Global() const {
    lua_State* L = this->L();
    if (!L) return {};
    lua_pushglobaltable(L);
    LuaTable t(L, -1);
    lua_pop(L, 1);
    return t;
}

LuaRef LuaEnv::GetGlobal(const std::string& dottedPath) const { return Global().GetPath(dottedPath); }

void LuaEnv::AddLoader(Loader loader, MissNote whereLooked) {
    loaders_.emplace_back(std::move(loader), std::move(whereLooked));
}

void LuaEnv::AddBuildin(const std::string& name, lua_CFunction opener) {
    lua_State* L = this->L();
    if (!L) return;
    // `require` looks in this table first, so the opener runs on the first `require` of the name,
    // not here.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushcfunction(L, opener);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
}

void LuaEnv::Tick() {
    lua_State* L = this->L();
    if (!L) return;
    // The slots dropped since the last pass; freeing them touches the state, so it waits until
    // here.
    for (int ref : core_->TakeUnrefs()) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    LuaBinder::SweepDestroyed(L, 256);
}

void LuaEnv::Dispose() {
    // Makes a second call harmless, such as the destructor after an explicit Dispose.
    if (!core_ || !core_->alive_) return;
    // Cleared before the state can close, so references destroyed during `lua_close` queue no
    // release.
    core_->alive_ = false;
    Abandoned().push_back(core_);
    CloseAbandoned();
}

void LuaEnv::CloseAbandoned() {
    auto& list = Abandoned();
    for (size_t i = 0; i < list.size();) {
        if (list[i]->callDepth > 0) {
            ++i;
            continue;
        }
        lua_State* L = list[i]->L_;
        // Detached before `lua_close`, so finalizers run by the close find no state in the core.
        list[i]->L_ = nullptr;
        if (L) lua_close(L);
        // The next entry slides into position `i`, which is why `i` does not advance here.
        list.erase(list.begin() + static_cast<long>(i));
    }
}

}  // namespace Engine
