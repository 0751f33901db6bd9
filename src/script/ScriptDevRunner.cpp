/*
 * Brings up the Lua host on loose scripts and calls the main module's `Start` once. Each step
 * needs the one before it: check the options, set the folder, create the environment, find the
 * module's table, call `Start`. The first failure stops the sequence with a reason: `BadSetup` up
 * to the environment, `ScriptError` from the main module on.
 */
#include "script/ScriptDevRunner.h"

#include <filesystem>

#include <lua.hpp>

#include "platform/engine/Log.h"
#include "platform/lua/LuaStack.h"
#include "script/LuaManager.h"

namespace Tovela {

std::optional<ScriptDevRunner::Exit> ScriptDevRunner::Start() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (options_.scriptsDir.empty() || !fs::is_directory(options_.scriptsDir, ec)) {
        reason_ = "the scripts folder '" + options_.scriptsDir + "' does not exist";
        return BadSetup;
    }
    if (options_.mainModule.empty()) {
        reason_ = "no main module given";
        return BadSetup;
    }
    // Set before the host is touched, because its loader uses this folder to choose loose files
    // over bundles.
    LuaManager::looseScriptsFolder = fs::absolute(options_.scriptsDir).string();
    // The count covers the whole process, so only its growth during this start matters.
    int errorsBefore = LuaManager::uncaughtErrors();
    LuaManager* host = LuaManager::Instance();
    host->InitLuaEnv();
    Engine::LuaEnv* env = host->GetLuaEnv();
    if (!env) {
        reason_ = "the Lua environment could not be created";
        return BadSetup;
    }
    // The module's table, or the global named after its last segment.
    Engine::LuaTable main = host->Require(options_.mainModule);
    if (LuaManager::uncaughtErrors() > errorsBefore || !main.valid()) {
        // Without a dot, `rfind` gives `npos`, and adding 1 wraps to 0, so the whole name is used.
        std::string name = options_.mainModule.substr(options_.mainModule.rfind('.') + 1);
        Engine::LuaRef global = env->GetGlobal(name);
        if (global.type() == LUA_TTABLE) main = Engine::LuaTable(global);
    }
    if (!main.valid()) {
        reason_ = "the main module '" + options_.mainModule + "' could not be loaded";
        return ScriptError;
    }
    Engine::LuaRef start = main.Get<Engine::LuaRef>("Start");
    if (start.type() != LUA_TFUNCTION) {
        reason_ = "the main module has no Start function";
        return ScriptError;
    }
    try {
        Engine::LuaFunction(start).Call(options_.startParam);
    } catch (const Engine::LuaException& e) {
        Engine::Log::Error(std::string("Orvo iexception : ") + e.what() + "\n " + e.traceback());
        reason_ = "Start raised a Lua error";
        return ScriptError;
    }
    return std::nullopt;
}

}  // namespace Tovela
