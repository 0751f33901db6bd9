// The Lua host: the one component that owns the Lua environment. It creates the environment with
// the program's module loader (dotted module names → script bytes from Lua bundles) and the
// native modules "pb" and "rapidjson", starts the main module `GameMain`, runs the scripts'
// per-frame work (environment maintenance, the unscaled timer wheel, the registered TCP client),
// forwards application focus and quit, and tears everything down on a content restart.
//
// Lua bundles: the top-level folder of a module name is one bundle,
// `<AssetBundleMgr::LoadABPath>/luabytes/<folder in lower case>`; a script inside it is the text
// asset "assets/luabytes/<module path with / for .>.lua.bytes". The "start" bundle is opened by
// the host; others by `LoadLuaAssetBundle` (scripts reach it through ResourcesManager).
//
// Not for: running scripts off the main thread, or loading anything but Lua bundles.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/lua/LuaEnv.h"
#include "platform/lua/LuaException.h"
#include "platform/lua/LuaRef.h"
#include "util/MonoSingleton.h"

namespace Engine {
class AssetBundle;
}

namespace Tovela {

class RvTcpNetwork;

class LuaManager : public MonoSingleton<LuaManager> {
public:
    static constexpr const char* luaScriptsFolder = "AssetPackage";
    static constexpr const char* gameMainScriptName = "Start.Lua.GameMain";
    // The binding layer's own module namespace (its support scripts); the loader leaves it to
    // the other searchers.
    static constexpr const char* bindingModuleNamespace = "enginelua";

    // Open Lua bundles by module key (the lower-cased top-level folder name).
    static inline std::map<std::string, Engine::Ref<Engine::AssetBundle>> abDict;
    // Key of the `Decrypt` scrambler: a setting, 14 upper-case ASCII letters by default.
    static inline std::string secretKey = "TOVELASCRIPTKY";

    // Bound to the environment's global `require` when the environment is created.
    std::function<Engine::LuaTable(const std::string&)> require;
    std::shared_ptr<RvTcpNetwork> network;
    std::unique_ptr<Engine::LuaEnv> luaEnv;
    bool reset = false;

    // Called on every new environment after the built-in modules are registered and before
    // the main module runs.
    static inline std::function<void(Engine::LuaEnv&)> onEnvironmentCreated;
    // Development mode: when set, scripts are read as loose files from this folder
    // (<folder>/<module path>.lua) and no Lua bundle is opened.
    static inline std::string looseScriptsFolder;

    void Init() override;
    void Dispose() override;

    void InitLuaEnv();
    Engine::LuaEnv* GetLuaEnv() const { return luaEnv.get(); }
    void SetNetWork(std::shared_ptr<RvTcpNetwork> net) { network = std::move(net); }

    static std::string GetLuaFileName(const std::string& filepath) { return "assets/luabytes/" + filepath; }
    static std::string GetModuleName(const std::string& filepath);
    // The module loader: rewrites `filepath` to the resolved path, returns the bytes or nothing.
    static std::optional<std::vector<uint8_t>> CustomLoader(std::string& filepath);
    // Where CustomLoader looked for a module it did not find: the loose file (development mode)
    // or the Lua bundle and asset name; "" for the names it leaves to other searchers.
    static std::string WhereLooked(const std::string& module);

    void StartGame();
    // True when the last StartGame ran `GameMain.Start` to its end (it returned).
    bool startReturned() const { return startReturned_; }
    // Makes this host the launcher's script host and the resources manager's Lua bundle loader
    // (both live below the script layer). Called by ScriptApi::RegisterAll; idempotent.
    static void RegisterAsHost();
    void LoadScript(const std::string& scriptName);
    void SafeDoString(const std::string& scriptContent);
    // The chunk's first result when it is a table. A Lua error is thrown as Engine::LuaException
    // (a script caller sees it as a Lua error).
    Engine::LuaTable DoFile(const std::string& luaPath);
    Engine::LuaTable Require(const std::string& luaPath);
    Engine::LuaFunction GetGlobalFunction(const std::string& luaName, const std::string& funcName);
    Engine::LuaFunction GetGlobalFunction(const std::string& funcName);

    void LoadLuaAssetBundle(const std::string& module);
    void UnLoadLuaAssetBundle(const std::string& module);
    void Reset();
    void DisposeLuaEnv();

    // In-place repeating-key XOR with the low bytes of `secretKey`; applying it twice restores
    // the data.
    static void Decrypt(std::vector<uint8_t>& data);

    void Update() override;
    void OnApplicationQuit() override;
    void OnApplicationFocus(bool isFocus) override;

    // Lua errors that reached the host since the process started (the development runner's
    // exit code).
    static int uncaughtErrors() { return uncaughtErrors_; }

private:
    static void ReportError(const std::string& message, const std::string& traceback);
    static inline int uncaughtErrors_ = 0;
    bool startReturned_ = false;
};

}  // namespace Tovela
