#include "script/LuaManager.h"

#include <algorithm>
#include <cctype>

#include <lua.hpp>

#include "launch/ScriptHost.h"
#include "launch/UpdateManager.h"
#include "net/RvTcpNetwork.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/TextAsset.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/lua/LuaStack.h"
#include "platform/lua/ProtobufModule.h"
#include "platform/lua/RapidJsonModule.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ResourcesManager.h"
#include "script/LuaTimer.h"
#include "script/ScriptApi.h"
#include "util/GameUtility.h"

namespace Tovela {

using Engine::Log;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Format(const char* head, const std::string& message, const std::string& trace) {
    return std::string(head) + message + "\n " + trace;
}

// The launcher's view of the host. The host singleton is created on first use, as the boot's
// direct call would.
class LuaScriptHost : public ScriptHost {
public:
    bool StartGame() override {
        auto* host = LuaManager::Instance();
        host->StartGame();
        return host->startReturned();
    }
    void Reset() override { LuaManager::Instance()->Reset(); }
};

}  // namespace

void LuaManager::RegisterAsHost() {
    static LuaScriptHost host;
    ScriptHost::Register(&host);
    ResourcesManager::luaModuleLoader = [](const std::string& module) { Instance()->LoadLuaAssetBundle(module); };
    ResourcesManager::luaModuleUnloader = [](const std::string& module) { Instance()->UnLoadLuaAssetBundle(module); };
}

void LuaManager::Init() {
    MonoSingleton<LuaManager>::Init();
    LuaTimer::init();
}

void LuaManager::ReportError(const std::string& message, const std::string& traceback) {
    ++uncaughtErrors_;
    Log::Error(Format("Orvo iexception : ", message, traceback));
}

std::string LuaManager::GetModuleName(const std::string& filepath) {
    auto slash = filepath.find('/');
    return slash == std::string::npos ? filepath : filepath.substr(0, slash);
}

std::optional<std::vector<uint8_t>> LuaManager::CustomLoader(std::string& filepath) {
    try {
        std::replace(filepath.begin(), filepath.end(), '.', '/');
        filepath += ".lua";
        if (!looseScriptsFolder.empty()) return GameUtility::SafeReadAllBytes(looseScriptsFolder + "/" + filepath);
        if (AssetBundleMgr::SimulateAssetBundleInEditor) {
            return GameUtility::SafeReadAllBytes(Engine::Application::dataPath() + "/" + luaScriptsFolder + "/" + filepath);
        }
        std::string assetName = GetLuaFileName(filepath) + ".bytes";
        // The key is the top-level folder; a module without a dot is its own folder ("config"),
        // so the key is taken from the path before ".lua" was appended.
        std::string moduleKey = Lower(GetModuleName(filepath.substr(0, filepath.size() - 4)));
        if (filepath == "libpdebug.lua" || moduleKey == bindingModuleNamespace || moduleKey == "socket") {
            return std::nullopt;
        }
        auto it = abDict.find(moduleKey);
        Engine::AssetBundle* bundle = it == abDict.end() ? nullptr : it->second.Get();
        if (!bundle) {
            Log::Info("not find moduleName = " + moduleKey + "  filePath = " + filepath);
            return std::nullopt;
        }
        auto* text = bundle->LoadAsset<Engine::TextAsset>(assetName);
        if (!text) return std::nullopt;
        return text->bytes();
    } catch (const std::exception&) {
        Log::Error("加载lua文件失败 filePath = " + filepath);
        return std::nullopt;
    }
}

std::string LuaManager::WhereLooked(const std::string& module) {
    std::string filepath = module;
    std::replace(filepath.begin(), filepath.end(), '.', '/');
    std::string moduleKey = Lower(GetModuleName(filepath));
    filepath += ".lua";
    if (!looseScriptsFolder.empty()) return "no file '" + looseScriptsFolder + "/" + filepath + "' (loose scripts)";
    if (AssetBundleMgr::SimulateAssetBundleInEditor)
        return "no file '" + Engine::Application::dataPath() + "/" + luaScriptsFolder + "/" + filepath + "'";
    if (filepath == "libpdebug.lua" || moduleKey == bindingModuleNamespace || moduleKey == "socket") return "";
    const std::string bundlePath = AssetBundleMgr::LoadABPath + "/luabytes/" + moduleKey;
    auto it = abDict.find(moduleKey);
    if (it == abDict.end() || !it->second)
        return "no open Lua bundle '" + moduleKey + "' (" + bundlePath + "; a game's bundle opens with ResourcesManager.LoadLuaModule)";
    return "no asset '" + GetLuaFileName(filepath) + ".bytes' in the Lua bundle '" + moduleKey + "' (" + bundlePath + ")";
}

void LuaManager::InitLuaEnv() {
    if (!AssetBundleMgr::SimulateAssetBundleInEditor && looseScriptsFolder.empty()) LoadLuaAssetBundle("start");
    ScriptApi::RegisterAll();
    luaEnv = std::make_unique<Engine::LuaEnv>();
    if (!luaEnv || !luaEnv->alive()) {
        luaEnv.reset();
        Log::Error("InitLuaEnv null!!!");
        return;
    }
    luaEnv->core()->onError = [](const std::string&) { ++uncaughtErrors_; };
    luaEnv->AddLoader(&LuaManager::CustomLoader, &LuaManager::WhereLooked);
    luaEnv->AddBuildin("pb", Engine::ProtobufModule::Open);
    luaEnv->AddBuildin("rapidjson", Engine::RapidJsonModule::Open);
    // The global table rather than the environment: a reference reads as empty once the
    // environment is disposed, a pointer to it would dangle.
    require = [globals = luaEnv->Global()](const std::string& path) -> Engine::LuaTable {
        Engine::LuaFunction req(globals.GetPath("require"));
        Engine::LuaRef result = req.Call<Engine::LuaRef>(path);
        return result.type() == LUA_TTABLE ? Engine::LuaTable(result) : Engine::LuaTable();
    };
    if (onEnvironmentCreated) onEnvironmentCreated(*luaEnv);
}

void LuaManager::StartGame() {
    startReturned_ = false;
    // Every start runs the main module on a fresh environment; one left running by an earlier
    // start (a script starting the game again) is let go first, as `Reset` would.
    if (luaEnv) {
        DisposeLuaEnv();
        luaEnv.reset();
    }
    // Creating an environment does not fail short of running out of memory; the retry the host
    // owes that case is bounded so that it cannot spin.
    for (int attempt = 0; attempt < 3 && !luaEnv; ++attempt) {
        InitLuaEnv();
        if (!luaEnv) reset = false;
    }
    if (!luaEnv) return;
    // A fresh environment receives focus and quit again.
    reset = false;
    LoadScript(gameMainScriptName);
    if (!luaEnv || !luaEnv->alive()) return;  // the main module reset its own host
    std::string param;
    if (UpdateManager::HasInstance()) param = UpdateManager::Instance()->GameParam;
    // Called through a chunk of text so that a missing `GameMain` or `GameMain.Start` is
    // reported exactly as SafeDoString reports a failing text, not passed over in silence. The
    // parameter travels as a value, never spliced into the text.
    auto r = luaEnv->DoString("return function(param) GameMain.Start(param) end", "chunk", true);
    if (!r.ok || r.values.empty()) return ReportError(r.message, r.traceback);
    try {
        Engine::LuaFunction(r.values[0]).Call(param);
        startReturned_ = true;
    } catch (const Engine::LuaException& e) {
        ReportError(e.what(), e.traceback());
    }
}

void LuaManager::LoadScript(const std::string& scriptName) {
    SafeDoString("require('" + scriptName + "')");
}

void LuaManager::SafeDoString(const std::string& scriptContent) {
    if (!luaEnv || !luaEnv->alive()) return;
    auto r = luaEnv->DoString(scriptContent, "chunk");
    if (!r.ok) ReportError(r.message, r.traceback);
}

Engine::LuaTable LuaManager::DoFile(const std::string& luaPath) {
    if (!luaEnv || !luaEnv->alive()) return {};
    std::string path = luaPath;
    auto bytes = CustomLoader(path);
    if (!bytes) return {};
    auto r = luaEnv->DoString(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), "@" + path,
                              true);
    if (!r.ok) throw Engine::LuaException(r.message, r.traceback);
    if (r.values.empty() || r.values[0].type() != LUA_TTABLE) return {};
    return Engine::LuaTable(r.values[0]);
}

Engine::LuaTable LuaManager::Require(const std::string& luaPath) {
    if (!require) return {};
    // A copy: the module being required may reset the host, which drops `require` mid-call.
    auto call = require;
    try {
        return call(luaPath);
    } catch (const Engine::LuaException& e) {
        Log::Error(e.what());
        return {};
    }
}

Engine::LuaFunction LuaManager::GetGlobalFunction(const std::string& luaName, const std::string& funcName) {
    if (!luaEnv) return {};
    Engine::LuaRef table = luaEnv->GetGlobal(luaName);
    if (table.type() != LUA_TTABLE) return {};
    Engine::LuaRef fn = Engine::LuaTable(table).GetPath(funcName);
    return fn.type() == LUA_TFUNCTION ? Engine::LuaFunction(fn) : Engine::LuaFunction();
}

Engine::LuaFunction LuaManager::GetGlobalFunction(const std::string& funcName) {
    if (!luaEnv) return {};
    Engine::LuaRef fn = luaEnv->GetGlobal(funcName);
    return fn.type() == LUA_TFUNCTION ? Engine::LuaFunction(fn) : Engine::LuaFunction();
}

void LuaManager::LoadLuaAssetBundle(const std::string& module) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) return;
    std::string key = Lower(module);
    if (auto it = abDict.find(key); it != abDict.end() && it->second) return;
    std::string path = AssetBundleMgr::LoadABPath + "/luabytes/" + key;
    Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromFile(path);
    if (!bundle) {
        Log::Info("------模块加载失败----- loadPath = " + path);
        return;
    }
    abDict[key] = bundle;
}

void LuaManager::UnLoadLuaAssetBundle(const std::string& module) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) return;
    auto it = abDict.find(Lower(module));
    if (it == abDict.end()) return;
    Engine::AssetBundle* bundle = it->second.Get();
    abDict.erase(it);
    if (bundle) bundle->Unload(true);
}

void LuaManager::Reset() {
    for (auto& [key, ref] : abDict)
        if (auto* bundle = ref.Get()) bundle->Unload(true);
    abDict.clear();
    reset = true;
    DisposeLuaEnv();
    luaEnv.reset();
}

void LuaManager::DisposeLuaEnv() {
    if (!luaEnv) return;
    try {
        // Callbacks native code still holds into this environment become no-ops; the state is
        // closed at once, or after the Lua call in progress returns.
        luaEnv->Dispose();
    } catch (const std::exception& e) {
        Log::Error(std::string("Orvo exception : ") + e.what() + "\n ");
    }
    require = nullptr;
}

void LuaManager::Dispose() {
    try {
        DisposeLuaEnv();
    } catch (const std::exception& e) {
        Log::Error(std::string("Orvo exception : ") + e.what() + "\n ");
    }
    luaEnv.reset();
}

void LuaManager::Decrypt(std::vector<uint8_t>& data) {
    if (secretKey.empty()) return;
    // The key is read as 16-bit characters; for ASCII keys their low byte is the character.
    std::u16string key(secretKey.begin(), secretKey.end());
    for (size_t i = 0; i < data.size(); ++i) data[i] ^= static_cast<uint8_t>(key[i % key.size()] & 0xFF);
}

void LuaManager::Update() {
    Engine::LuaEnv::CloseAbandoned();
    if (!luaEnv || !luaEnv->alive()) return;
    luaEnv->Tick();
    try {
        LuaTimer::tick(Engine::Time::unscaledDeltaTime());
    } catch (const Engine::LuaException& e) {
        // What the engine's frame handler would do with it: log and go on with the frame.
        ++uncaughtErrors_;
        Log::Error(std::string("LuaTimer: ") + e.what() + "\n" + e.traceback());
    }
    if (network) network->UpdateNetwork();
}

void LuaManager::OnApplicationQuit() {
    if (reset || !luaEnv) return;
    SafeDoString("GameMain.OnApplicationQuit()");
}

void LuaManager::OnApplicationFocus(bool isFocus) {
    if (reset || !luaEnv) return;
    Engine::LuaFunction fn = GetGlobalFunction("GameMain", "OnApplicationFocus");
    if (!fn) return;
    try {
        fn.Call(isFocus);
    } catch (const Engine::LuaException& e) {
        ++uncaughtErrors_;
        Log::Error(std::string("GameMain.OnApplicationFocus: ") + e.what() + "\n" + e.traceback());
    }
}

}  // namespace Tovela
