// The script host for scripts: `Tovela.LuaManager`, `Tovela.TxtCode`, `Tovela.LuaVessel`,
// `Tovela.LuaAsset` and the timer wheels `Tovela.LuaTimer` / `Tovela.LuaTimerAndScale`.
#include "script/bindings/Bindings.h"

#include "net/RvTcpNetwork.h"
#include "platform/lua/LuaClass.h"
#include "script/LuaAsset.h"
#include "script/LuaManager.h"
#include "script/LuaTimer.h"
#include "script/LuaTimerAndScale.h"
#include "script/LuaVessel.h"
#include "script/TxtCode.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// Timer handlers from scripts raise their Lua errors into the wheel's tick, which stops there
// (the rest fire on the next tick); a handler of a discarded environment answers false.
TimerWheel::Handler RepeatingHandler(const LuaFunction& fn) {
    // The lambda copies fn, so the Lua function stays referenced for as long as the wheel keeps
    // the handler. The script receives the timer's number sn, and its answer goes back to the
    // wheel as a bool.
    return [fn](int sn) { return fn.Call<bool>(sn); };
}
// Captures by copy as well, but drops the result: what a one-shot function returns has no effect.
std::function<void(int)> OneShotHandler(const LuaFunction& fn) {
    return [fn](int sn) { fn.Call(sn); };
}

// One body serves both timer classes, so Timer must offer every static member named here with
// matching parameters. Add and AddDelay need lambdas because they first turn the Lua function into
// a C++ handler, repeating for Add and one-shot for AddDelay.
template <class Timer>
void RegisterTimer(const char* name, const char* doc) {
    LuaClass<Timer>("Tovela", name, doc)
        .Static()
        .Reflective()
        .StaticMethod("init", &Timer::init)
        .StaticMethod("tick", &Timer::tick, "deltaTime")
        .StaticMethod("Add", [](int delay, int cycle, LuaFunction fn) { return Timer::Add(delay, cycle, RepeatingHandler(fn)); },
                      "delay, cycle, handler")
        .StaticMethod("AddDelay", [](int delay, LuaFunction fn) { return Timer::AddDelay(delay, OneShotHandler(fn)); },
                      "delay, handler")
        .StaticMethod("Delete", &Timer::Delete, "sn")
        .StaticMethod("now", &Timer::now)
        .StaticMethod("fetchSn", &Timer::fetchSn)
        .StaticMethod("intpow", &Timer::intpow, "n, m");
}

}  // namespace

void RegisterScript() {
    // Creatable by name (templates in bundles, GameObject:AddComponent from scripts).
    TypeRegistry::Register<TxtCode>();
    TypeRegistry::Register<Vessel>();
    TypeRegistry::Register<LuaVessel>();
    // Only a name and a description are given, so a script can hold the environment that GetLuaEnv
    // returns, but no methods are listed for it.
    LuaClass<LuaEnv>("Engine", "LuaEnv", "a Lua environment of the binding layer");
    // GetGlobalFunction has two overloads, and each static_cast picks one of them; a bare member
    // pointer would be ambiguous.
    LuaClass<LuaManager>("Tovela", "LuaManager", "the Lua host")
        .Base<Behaviour>()
        .Instance([] { return LuaManager::Instance(); })
        .Method("GetLuaEnv", &LuaManager::GetLuaEnv)
        .Method("SetNetWork", &LuaManager::SetNetWork, "net")
        .StaticMethod("CustomLoader", [](std::string filepath) {
            // The loader runs first, and the path is returned as it stands after that call. With
            // the call inside make_tuple it would be open which of the two arguments is evaluated
            // first, since C++ leaves that order unspecified.
            auto bytes = LuaManager::CustomLoader(filepath);
            return std::make_tuple(bytes, filepath);
        }, "filepath")
        .Method("StartGame", &LuaManager::StartGame)
        .Method("SafeDoString", &LuaManager::SafeDoString, "scriptContent")
        .Method("DoFile", &LuaManager::DoFile, "luaPath")
        .Method("Require", &LuaManager::Require, "luaPath")
        .Method("Reset", &LuaManager::Reset)
        .Method("DisposeLuaEnv", &LuaManager::DisposeLuaEnv)
        .Method("Dispose", &LuaManager::Dispose)
        .Method("GetGlobalFunction",
                static_cast<LuaFunction (LuaManager::*)(const std::string&, const std::string&)>(&LuaManager::GetGlobalFunction),
                "luaName, funcName")
        .Method("GetGlobalFunction", static_cast<LuaFunction (LuaManager::*)(const std::string&)>(&LuaManager::GetGlobalFunction),
                "funcName")
        // Lua strings cannot change in place: scripts get the deciphered bytes back.
        .StaticMethod("Decrypt", [](std::vector<uint8_t> data) {
            LuaManager::Decrypt(data);
            return data;
        }, "data")
        .Method("LoadLuaAssetBundle", &LuaManager::LoadLuaAssetBundle, "module")
        .Method("UnLoadLuaAssetBundle", &LuaManager::UnLoadLuaAssetBundle, "module");
    // OnGetLocalizeText is static, while key belongs to each label. Assigning the function
    // therefore changes it for every TxtCode at once.
    LuaClass<TxtCode>("Tovela", "TxtCode", "a label translated through OnGetLocalizeText")
        .Base<Behaviour>()
        .Method("Localize", &TxtCode::Localize)
        .StaticField("OnGetLocalizeText", &TxtCode::OnGetLocalizeText)
        .Field("key", &TxtCode::key);
    LuaClass<Vessel>("Tovela", "Vessel", "named object references set in the scene").Base<Behaviour>().Reflective()
        .Field("names", &Vessel::names)
        .Field("values", &Vessel::values);
    // Vessel is registered just above because it is the base named here; through it names and
    // values can be used on a LuaVessel too.
    LuaClass<LuaVessel>("Tovela", "LuaVessel", "hands a vessel's named objects to a script table")
        .Base<Vessel>()
        .Reflective()
        .Method("Inject", &LuaVessel::Inject, "vessel");
    // LuaDecodeKey is one value shared by all assets; encode and data belong to the single asset.
    LuaClass<LuaAsset>("Tovela", "LuaAsset", "a stored script asset, optionally enciphered")
        .Base<Object>()
        .Field("encode", &LuaAsset::encode)
        .Field("data", &LuaAsset::data)
        .StaticField("LuaDecodeKey", &LuaAsset::LuaDecodeKey)
        .Method("GetDecodeBytes", &LuaAsset::GetDecodeBytes)
        .StaticMethod("Require", [](const std::string& p) { return LuaAsset::Require(p); }, "luapath");
    RegisterTimer<LuaTimer>("LuaTimer", "the scripts' timer on unscaled time, ticked by the host");
    RegisterTimer<LuaTimerAndScale>("LuaTimerAndScale", "the scripts' timer on the time they tick it with");
}

}  // namespace Tovela::Bindings
