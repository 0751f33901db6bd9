// The native side of one Lua state: what references into the state need to know about it.
//
// Callbacks wrapped from Lua functions may outlive their environment (a timer of a discarded
// environment, a button listener on a scene object that survives a content restart). They hold
// this core by shared pointer, and once the environment is gone the core says so, so such a
// callback becomes a logged no-op instead of a call into a closed state.
//
// Not for scripts; only the binding layer touches it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"

struct lua_State;

namespace Engine {

class LuaEnv;

class LuaStateCore : public std::enable_shared_from_this<LuaStateCore> {
public:
    explicit LuaStateCore(lua_State* L) : L_(L) {}

    // The state, or nullptr once the environment has been disposed.
    lua_State* state() const { return alive_ ? L_ : nullptr; }
    bool alive() const { return alive_; }

    // Registry references are dropped by the environment's per-frame maintenance, not at once:
    // a callback may be released on any thread and in the middle of a Lua call.
    void QueueUnref(int ref);
    std::vector<int> TakeUnrefs();

    // Every Lua error that reaches native code goes through here: logged as an error, counted.
    void ReportError(const std::string& where, const std::string& message, const std::string& traceback);
    // Counts an error that the native caller reports in words of its own (no log line here).
    void NoteError(const std::string& line);
    int errorCount() const { return errorCount_; }
    // Called for every reported error (the development runner turns it into an exit code).
    std::function<void(const std::string&)> onError;

    // Depth of native → Lua calls in progress; the state is closed only when it is 0.
    int callDepth = 0;

    static LuaStateCore* From(lua_State* L);

    // Engine objects that have a box in this state, swept by the maintenance pass.
    std::vector<std::pair<Object*, Ref<Object>>> tracked;
    size_t sweepCursor = 0;

private:
    friend class LuaEnv;
    lua_State* L_;
    std::atomic<bool> alive_{true};  // read by references dropped on other threads
    std::mutex mutex_;
    std::vector<int> unrefs_;
    int errorCount_ = 0;
};

// Counts a native → Lua call for as long as it lives.
class LuaCallScope {
public:
    explicit LuaCallScope(LuaStateCore* core) : core_(core) { ++core_->callDepth; }
    ~LuaCallScope() { --core_->callDepth; }
    LuaCallScope(const LuaCallScope&) = delete;
    LuaCallScope& operator=(const LuaCallScope&) = delete;

private:
    LuaStateCore* core_;
};

}  // namespace Engine
