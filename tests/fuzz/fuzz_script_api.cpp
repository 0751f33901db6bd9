// The whole script API under fuzzing: a Lua environment of the host with every registration of
// the program, and a run of operations read from the input. Each operation calls a registered
// member (constructor, static or instance method, property read or write, or a metamethod taken
// straight from a metatable) with a receiver and arguments the input picks: live objects made by
// earlier calls, destroyed ones, objects of another type, foreign tables and userdata, nil, and
// values of every Lua type (huge and negative integers, NaN and infinities, strings with NUL
// bytes, tables, functions that raise, yield, reset the host or re-init the timers). Between
// calls it steps frames, collects garbage and destroys objects. Nothing may crash, hang or leave
// a sanitizer report; Lua errors are the expected answer to nonsense.
//
// The members are listed once, sorted by type and name, so an input names the same member as
// long as the API does not change. A few members reach outside the process (network, child
// processes, process exit, running text as Lua, whole-folder copies and deletions) and are left
// out (kOutside below): add a new member of that kind there. Everything else runs in a scratch
// folder that is the working directory and every data path of the app; strings that come from the
// input never hold "/", "\\", "." or ":", so they cannot name anything outside it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/LuaBinder.h"
#include "platform/lua/LuaBox.h"
#include "platform/lua/LuaEnv.h"
#include "platform/lua/LuaStack.h"
#include "platform/lua/LuaTypeRegistry.h"
#include "platform/services/ServiceSettings.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaManager.h"
#include "script/LuaTimer.h"
#include "script/LuaTimerAndScale.h"
#include "script/ScriptApi.h"

namespace {

using Engine::LuaTypeDesc;

// Members that act outside the process or outside the scratch folder's contents.
const char* const kOutside[] = {
    // network
    "Tovela.HttpTool.*", "Engine.WebRequest.*", "Tovela.DownLoadTaskManager.*", "Tovela.TovelaWebSocket.StartConnect",
    "Tovela.RvNetworkBase.Connect", "Tovela.RvNetworkBase.SetHostPort", "Tovela.RvTcpNetwork.StartAllThread",
    "Tovela.UpdateManager.StartCheckUpdate", "Tovela.UpdateManager.StartCheckGameUpdate",
    "Tovela.UpdateManager.StartCheckOneGameUpdate", "Tovela.UpdateManager.StartDownLoadGame",
    "Tovela.UpdateManager.StartCheckValidDomain", "Tovela.UpdateManager.GetValidDomain", "Tovela.UpdateManager.Restar",
    "Tovela.GameLaunch.*", "Tovela.ResourcesManager.LoadImageFromLocalOrURL", "Tovela.ResourcesManager.LoadImageOnly",
    // child processes, the process itself, the device
    "Engine.Application.Quit", "Engine.Application.OpenURL", "Tovela.UpdateManager.QuitApp",
    "Tovela.UpdateManager.GotoNotificationSetting", "Tovela.Share.*", "Tovela.WebViewTool.*", "Engine.WebView.*",
    "Tovela.NativeGalleryHelper.*",
    // text run as Lua: the input could spell any call at all
    "Tovela.LuaManager.SafeDoString", "Tovela.LuaManager.DoFile", "Tovela.LuaManager.Require",
    // whole folders
    "Tovela.FileTool.ClearFolder", "Tovela.FileTool.CopyDirectory", "Tovela.FileTool.CopyDirectoryAll",
    "Tovela.FileTool.CopyLua", "Tovela.FileTool.DeleteAllFileByExtension", "Tovela.FileTool.RenameFolder",
    "Tovela.GameUtility.DeleteDirectory", "Tovela.GameUtility.SafeClearDir", "Tovela.GameUtility.SafeDeleteDir",
    "Tovela.UpdateManager.ClearFolder",
};

bool Outside(const std::string& type, const std::string& member) {
    for (const char* rule : kOutside) {
        std::string r = rule;
        if (r == type + "." + member || r == type + ".*") return true;
    }
    return false;
}

enum class Kind { Constructor, Static, Method, Get, Set, StaticGet, StaticSet };

struct Member {
    const LuaTypeDesc* type;
    Kind kind;
    std::string name;
};

const char* const kMetamethods[] = {"__index", "__newindex", "__gc",  "__eq",  "__tostring", "__call", "__add",
                                    "__sub",   "__mul",      "__div", "__unm", "__len",      "__lt",   "__concat"};

std::vector<const LuaTypeDesc*> Types() {
    std::vector<const LuaTypeDesc*> all(Engine::LuaTypeRegistry::All().begin(), Engine::LuaTypeRegistry::All().end());
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->FullName() < b->FullName(); });
    return all;
}

std::vector<Member> ListMembers(const std::vector<const LuaTypeDesc*>& types) {
    std::vector<Member> out;
    auto add = [&](const LuaTypeDesc* d, Kind k, const std::string& name) {
        if (!Outside(d->FullName(), name)) out.push_back({d, k, name});
    };
    for (auto* d : types) {
        if (d->isEnum) continue;
        if (!d->constructor.overloads.empty()) add(d, Kind::Constructor, "()");
        for (auto& m : d->staticMethods) add(d, Kind::Static, m.name);
        for (auto& m : d->methods) add(d, Kind::Method, m.name);
        for (auto& p : d->properties) {
            add(d, Kind::Get, p.name);
            if (p.set) add(d, Kind::Set, p.name);
        }
        for (auto& p : d->staticProperties) {
            add(d, Kind::StaticGet, p.name);
            if (p.set) add(d, Kind::StaticSet, p.name);
        }
    }
    return out;
}

struct World {
    std::string scratch;
    std::vector<const LuaTypeDesc*> types;
    std::vector<Member> members;
    std::vector<std::string> components;  // component types creatable by name
};

World& TheWorld() {
    static World* w = [] {
        auto* world = new World();
        char dir[] = "/tmp/tovela-fuzz-script-XXXXXX";
        if (!mkdtemp(dir)) abort();
        world->scratch = dir;
        if (chdir(dir) != 0) abort();
        // Gone with the process (a crash leaves it for the post-mortem).
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(TheWorld().scratch, ec);
        });
        Engine::Log::ClearSinks();
        // Whatever slips past the list below opens nothing on this machine.
        Engine::ServiceSettings::Get().openerCommand.clear();
        Tovela::ScriptApi::RegisterAll();
        world->types = Types();
        world->members = ListMembers(world->types);
        for (const Engine::TypeInfo* info : Engine::TypeRegistry::All())
            if (info->create) world->components.push_back(info->name);
        std::sort(world->components.begin(), world->components.end());
        return world;
    }();
    return *w;
}

// TOVELA_FUZZ_TRACE=1 prints every call and its outcome, to see what an input does.
bool Trace() {
    static bool on = std::getenv("TOVELA_FUZZ_TRACE") != nullptr;
    return on;
}

// Reads the input: past its end every read is 0, so a short input is a short run.
class Input {
public:
    Input(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool more() const { return i_ < n_; }
    uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
    uint32_t Pick(size_t count) {
        if (count == 0) return 0;
        uint32_t v = Byte();
        if (count > 256) v = (v << 8) | Byte();
        return static_cast<uint32_t>(v % count);
    }
    std::string Text(size_t most) {
        size_t want = Byte() % (most + 1);
        size_t len = std::min(want, n_ - std::min(i_, n_));
        std::string s(reinterpret_cast<const char*>(d_ + i_), len);
        i_ += len;
        for (char& c : s)
            if (c == '/' || c == '\\' || c == '.' || c == ':') c = '_';
        return s;
    }

private:
    const uint8_t* d_;
    size_t n_;
    size_t i_ = 0;
};

// Fixed values of every kind the input chooses from.
const lua_Integer kIntegers[] = {0,          1,          -1,          7,          255,         256,
                                 -129,       0x7FFF,     0x8000,      0x8001,     0xFFFF,      0x10000,
                                 -32769,     0x7FFFFFFF, -0x7FFFFFFF - 1, 0xFFFFFFFFLL, 0x100000000LL, -0x80000001LL,
                                 1LL << 53,  std::numeric_limits<lua_Integer>::max(), std::numeric_limits<lua_Integer>::min()};
const double kNumbers[] = {0.5, -0.0, 2.5, -7.25, 1e10, 1e300, -1e-300, 3e38, 1.0 / 3};
const char* const kStrings[] = {"", "a", "name", "Start.Lua.GameMain", "Start", "start", "rapidjson", "pb", "socket",
                                "GameMain", "Vector3", "Object", "ReadOnly", "12", "-1", "nul\0in", "\xff\xfe\x80",
                                "Button", "Transform", "RectTransform", "TxtCode", "LuaVessel", "all"};

// Functions handed to members that take callbacks: each shape of what a script may do.
const char* const kFunctions = R"(
local host = Tovela.LuaManager.Instance
return {
    function(...) return true end,
    function(...) return false end,
    function(...) error('fuzz handler error') end,
    function(...) return ... end,
    function(...) coroutine.yield(...) end,
    function(...) coroutine.yield(Engine.WaitForSeconds(0.02)); coroutine.yield({}) end,
    function(...) coroutine.yield(Engine.WaitForSecondsRealtime(0.02)); return 1 end,
    function(...) host:Reset(); return require('Start.Lua.NotLoaded') end,
    function(...) host:DisposeLuaEnv(); return require('Start.Lua.NotLoaded') end,
    function(...) host:StartGame(); return true end,
    function(...) Tovela.LuaTimer.init(); return true end,
    function(...) Tovela.LuaTimer.tick(0.05); return true end,
    function(...) collectgarbage(); return true end,
    function(...) return Engine.Vector3(1, 2, 3) end,
    function(...) return {} end,
    function(...) local go = Engine.GameObject.Create('f'); Engine.Object.DestroyImmediate(go); return go end,
}
)";

// The per-run state: the values made so far and what the environment offers.
class Run {
public:
    Run(World& w, Input& in) : w_(w), in_(in) {}

    void Go() {
        if (!Fresh()) return;
        for (int ops = 0; ops < 160 && in_.more(); ++ops) {
            if (!Alive() && !Fresh()) return;
            switch (in_.Byte() % 12) {
                case 0: case 1: case 2: case 3: case 4: CallMember(); break;
                case 5: Engine::Runtime::Get().Step(); break;
                case 6: Destroy(); break;
                case 7: lua_gc(L(), LUA_GCCOLLECT, 0); break;
                case 8: case 9: CallMetamethod(); break;
                case 10: NewComponent(); break;
                default: TimerOp(); break;
            }
        }
    }

private:
    lua_State* L() { return Tovela::LuaManager::Instance()->GetLuaEnv()->L(); }
    bool Alive() {
        auto* env = Tovela::LuaManager::Instance()->GetLuaEnv();
        return env && env->alive();
    }
    // A new environment (the run starts on one; a call that tears the host down needs another).
    bool Fresh() {
        auto* host = Tovela::LuaManager::Instance();
        if (!host->GetLuaEnv() || !host->GetLuaEnv()->alive()) {
            host->DisposeLuaEnv();
            host->luaEnv.reset();
            host->InitLuaEnv();
        }
        if (!Alive()) return false;
        lua_State* L = this->L();
        // Nothing of the standard library that reaches the system: the scratch folder is all.
        for (const char* lib : {"os", "io", "debug", "dofile", "loadfile"}) {
            lua_pushnil(L);
            lua_setglobal(L, lib);
        }
        lua_getglobal(L, "package");
        lua_pushnil(L);
        lua_setfield(L, -2, "loadlib");
        lua_pushstring(L, "");
        lua_setfield(L, -2, "path");
        lua_pushstring(L, "");
        lua_setfield(L, -2, "cpath");
        lua_pop(L, 1);
        lua_newtable(L);
        pool_ = Engine::LuaRef(L, -1);
        lua_pop(L, 1);
        poolSize_ = 0;
        if (luaL_loadbuffer(L, kFunctions, std::strlen(kFunctions), "fuzz functions") != LUA_OK ||
            lua_pcall(L, 0, 1, 0) != LUA_OK)
            abort();
        functions_ = Engine::LuaRef(L, -1);
        lua_pop(L, 1);
        return true;
    }

    void Keep(int index) {
        lua_State* L = this->L();
        int t = lua_type(L, index);
        // Functions are not kept: a member taken from a metatable would then reach members the
        // list above leaves out, as a callback of the right shape.
        if (t != LUA_TUSERDATA && t != LUA_TTABLE && t != LUA_TTHREAD) return;
        index = lua_absindex(L, index);
        pool_.Push(L);
        lua_pushvalue(L, index);
        lua_rawseti(L, -2, static_cast<lua_Integer>(poolSize_ % 48) + 1);
        lua_pop(L, 1);
        ++poolSize_;
    }
    bool PushKept() {
        if (poolSize_ == 0) return false;
        lua_State* L = this->L();
        pool_.Push(L);
        lua_rawgeti(L, -1, static_cast<lua_Integer>(in_.Pick(std::min<size_t>(poolSize_, 48))) + 1);
        lua_remove(L, -2);
        return true;
    }
    // A kept object of `d`'s type when there is one, else any kept value.
    void PushReceiver(const LuaTypeDesc* d) {
        lua_State* L = this->L();
        switch (in_.Byte() % 8) {
            case 0: lua_pushnil(L); return;
            case 1: lua_newtable(L); return;
            case 2: PushDestroyed(); return;
            case 3: PushValue(); return;
            default: break;
        }
        size_t n = std::min<size_t>(poolSize_, 48);
        uint32_t start = in_.Pick(n ? n : 1);
        pool_.Push(L);
        for (size_t k = 0; k < n; ++k) {
            lua_rawgeti(L, -1, static_cast<lua_Integer>((start + k) % n) + 1);
            Engine::LuaBox* box = Engine::LuaToBox(L, -1);
            if (box && box->type && box->type->IsA(d)) {
                lua_remove(L, -2);
                return;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (!PushKept()) lua_pushnil(L);
    }
    void PushDestroyed() {
        auto* go = Engine::GameObject::Create("gone");
        Engine::LuaPushPointer(L(), go);
        Engine::Object::DestroyImmediate(go);
    }
    void PushValue() {
        lua_State* L = this->L();
        switch (in_.Byte() % 16) {
            case 0: lua_pushnil(L); break;
            case 1: lua_pushboolean(L, in_.Byte() & 1); break;
            case 2: lua_pushinteger(L, static_cast<int8_t>(in_.Byte())); break;
            case 3: lua_pushinteger(L, kIntegers[in_.Pick(std::size(kIntegers))]); break;
            case 4: {
                uint8_t k = in_.Byte() % 4;
                double v = k == 0 ? std::numeric_limits<double>::quiet_NaN()
                         : k == 1 ? std::numeric_limits<double>::infinity()
                         : k == 2 ? -std::numeric_limits<double>::infinity()
                                  : kNumbers[in_.Pick(std::size(kNumbers))];
                lua_pushnumber(L, v);
                break;
            }
            case 5: {
                const char* s = kStrings[in_.Pick(std::size(kStrings))];
                // Literals with a NUL byte keep it.
                size_t len = std::strcmp(s, "nul") == 0 ? 6 : std::strlen(s);
                lua_pushlstring(L, s, len);
                break;
            }
            case 6: {
                std::string s = in_.Text(24);
                lua_pushlstring(L, s.data(), s.size());
                break;
            }
            case 7: lua_newtable(L); break;
            case 8: {
                lua_createtable(L, 3, 1);
                for (int i = 1; i <= 3; ++i) {
                    lua_pushinteger(L, kIntegers[in_.Pick(std::size(kIntegers))]);
                    lua_rawseti(L, -2, i);
                }
                lua_pushstring(L, "x");
                lua_setfield(L, -2, "name");
                break;
            }
            case 9: {
                // A table of strings (lists of names and paths) or of kept values.
                lua_createtable(L, 2, 0);
                lua_pushstring(L, kStrings[in_.Pick(std::size(kStrings))]);
                lua_rawseti(L, -2, 1);
                if (!PushKept()) lua_pushinteger(L, 1);
                lua_rawseti(L, -2, 2);
                break;
            }
            case 10: {
                functions_.Push(L);
                lua_rawgeti(L, -1, static_cast<lua_Integer>(in_.Pick(16)) + 1);
                lua_remove(L, -2);
                break;
            }
            case 11: lua_pushlightuserdata(L, nullptr); break;
            case 12: lua_newthread(L); break;
            case 13: lua_newuserdata(L, in_.Byte() % 64); break;  // foreign userdata, no metatable
            case 14: PushDestroyed(); break;
            default:
                if (!PushKept()) lua_pushinteger(L, 0);
                break;
        }
    }

    // Calls the function below its `n` arguments at the top of the stack; keeps what it returns.
    void Call(int n) {
        lua_State* L = this->L();
        int base = lua_gettop(L) - n - 1;
        std::string message, traceback;
        bool ok = Engine::LuaRef::ProtectedCall(L, n, LUA_MULTRET, message, traceback);
        if (Trace()) std::fprintf(stderr, "  -> %s\n", ok ? "ok" : message.c_str());
        if (!Alive()) return;  // the call tore its own environment down: the next op makes one
        if (ok)
            for (int i = base + 1; i <= lua_gettop(L); ++i) Keep(i);
        lua_settop(L, base);
    }

    void PushArgs(int& n) {
        int count = in_.Byte() % 6;
        for (int i = 0; i < count; ++i) PushValue();
        n += count;
    }

    void CallMember() {
        if (w_.members.empty()) return;
        const Member& m = w_.members[in_.Pick(w_.members.size())];
        if (Trace()) std::fprintf(stderr, "call %s.%s (%d)\n", m.type->FullName().c_str(), m.name.c_str(), static_cast<int>(m.kind));
        lua_State* L = this->L();
        int top = lua_gettop(L);
        int n = 0;
        switch (m.kind) {
            case Kind::Constructor:
            case Kind::StaticGet:
            case Kind::StaticSet: {
                Engine::LuaBinder::PushTypeTable(L, m.type);
                int t = lua_gettop(L);
                lua_getmetatable(L, t);
                lua_getfield(L, -1, m.kind == Kind::Constructor ? "__call" : m.kind == Kind::StaticGet ? "__index" : "__newindex");
                lua_remove(L, -2);
                lua_insert(L, t);  // function, type table
                n = 1;
                if (m.kind != Kind::Constructor) {
                    lua_pushlstring(L, m.name.data(), m.name.size());
                    ++n;
                }
                if (m.kind == Kind::StaticSet) {
                    PushValue();
                    ++n;
                } else if (m.kind == Kind::Constructor) {
                    PushArgs(n);
                }
                break;
            }
            case Kind::Static: {
                Engine::LuaBinder::PushTypeTable(L, m.type);
                lua_pushlstring(L, m.name.data(), m.name.size());
                lua_rawget(L, -2);
                lua_remove(L, -2);
                if (!lua_isfunction(L, -1)) return (void)lua_settop(L, top);
                PushArgs(n);
                break;
            }
            case Kind::Method:
            case Kind::Get:
            case Kind::Set: {
                Engine::LuaBinder::PushMetatable(L, m.type);
                if (m.kind == Kind::Method) {
                    lua_getfield(L, -1, "__index");
                    lua_getupvalue(L, -1, 1);  // the members table
                    lua_pushlstring(L, m.name.data(), m.name.size());
                    lua_rawget(L, -2);
                    lua_replace(L, top + 1);
                    lua_settop(L, top + 1);
                    if (!lua_isfunction(L, -1)) return (void)lua_settop(L, top);
                    PushReceiver(m.type);
                    n = 1;
                    PushArgs(n);
                } else {
                    lua_getfield(L, -1, m.kind == Kind::Get ? "__index" : "__newindex");
                    lua_replace(L, top + 1);
                    lua_settop(L, top + 1);
                    PushReceiver(m.type);
                    lua_pushlstring(L, m.name.data(), m.name.size());
                    n = 2;
                    if (m.kind == Kind::Set) {
                        PushValue();
                        ++n;
                    }
                }
                break;
            }
        }
        Call(n);
        if (Alive()) lua_settop(L, top);
    }

    void CallMetamethod() {
        const LuaTypeDesc* d = w_.types[in_.Pick(w_.types.size())];
        if (d->isEnum) return;
        lua_State* L = this->L();
        int top = lua_gettop(L);
        bool typeTable = in_.Byte() & 1;
        if (typeTable) {
            Engine::LuaBinder::PushTypeTable(L, d);
            lua_getmetatable(L, -1);
        } else {
            Engine::LuaBinder::PushMetatable(L, d);
        }
        const char* name = kMetamethods[in_.Pick(std::size(kMetamethods))];
        lua_getfield(L, -1, name);
        if (!lua_isfunction(L, -1)) return (void)lua_settop(L, top);
        lua_replace(L, top + 1);
        lua_settop(L, top + 1);
        PushReceiver(d);
        int n = 1;
        PushArgs(n);
        Call(n);
        if (Alive()) lua_settop(L, top);
    }

    void Destroy() {
        if (!PushKept()) return;
        lua_State* L = this->L();
        Engine::LuaBox* box = Engine::LuaToBox(L, -1);
        if (box && box->kind == Engine::LuaBoxKind::Engine) {
            if (auto* obj = static_cast<Engine::LuaHandleBox*>(box)->ref.Get()) {
                if (in_.Byte() & 1) Engine::Object::DestroyImmediate(obj);
                else Engine::Object::Destroy(obj);
            }
        }
        lua_pop(L, 1);
    }

    void NewComponent() {
        if (w_.components.empty()) return;
        const std::string& type = w_.components[in_.Pick(w_.components.size())];
        const Engine::TypeInfo* info = Engine::TypeRegistry::Find(type);
        if (!info || !info->create) return;
        auto* go = Engine::GameObject::Create("fuzz");
        Engine::Component* c = go->AddComponent(info->create());
        lua_State* L = this->L();
        if (!Alive()) return;
        Engine::LuaPushPointer(L, c);
        Keep(-1);
        lua_pop(L, 1);
    }

    // The timer wheels driven with the input's own delays and handlers.
    void TimerOp() {
        lua_State* L = this->L();
        int top = lua_gettop(L);
        static const char* const kTimerCalls[] = {"Add", "AddDelay", "Delete", "tick", "init", "now"};
        const char* call = kTimerCalls[in_.Pick(std::size(kTimerCalls))];
        lua_getglobal(L, "Tovela");
        lua_getfield(L, -1, (in_.Byte() & 1) ? "LuaTimer" : "LuaTimerAndScale");
        lua_getfield(L, -1, call);
        lua_replace(L, top + 1);
        lua_settop(L, top + 1);
        int n = 0;
        PushArgs(n);
        Call(n);
        if (Alive()) lua_settop(L, top);
    }

    World& w_;
    Input& in_;
    Engine::LuaRef pool_;
    Engine::LuaRef functions_;
    size_t poolSize_ = 0;
};

void ResetEngine(const World& w) {
    auto& rt = Engine::Runtime::Get();
    rt.Reset();
    rt.UseSteppedClock(1.0 / 50);
    for (auto set : {&Engine::Application::SetPersistentDataPath, &Engine::Application::SetStreamingAssetsPath,
                     &Engine::Application::SetDataPath, &Engine::Application::SetTemporaryCachePath})
        set(w.scratch);
    Engine::PlayerPrefs::SetStoragePath(w.scratch + "/prefs.db");
    Tovela::AssetBundleMgr::LoadABPath = w.scratch;
    Tovela::AssetBundleMgr::SimulateAssetBundleInEditor = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = TheWorld();
    ResetEngine(w);
    Tovela::LuaTimer::init();
    Tovela::LuaTimerAndScale::init();
    {
        Input in(data, size);
        Run run(w, in);
        run.Go();
    }
    if (Tovela::LuaManager::HasInstance()) Tovela::LuaManager::Instance()->Reset();
    Tovela::LuaManager::abDict.clear();
    Tovela::LuaTimer::init();
    Engine::Runtime::Get().Reset();
    Engine::LuaEnv::CloseAbandoned();
    return 0;
}
