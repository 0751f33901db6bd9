// Benchmarks of the Lua host, each printed beside its peer measured in the same run:
//   binding-layer method call, property get and set, native → Lua callback   vs a raw lua_CFunction
//   rapidjson.encode / decode of a 1 MB mixed document                      vs lua-cjson
//   TimerWheel: 1M timers added, half deleted, the rest fired               vs std::priority_queue
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/lua/LuaClass.h"
#include "platform/lua/LuaEnv.h"
#include "platform/lua/RapidJsonModule.h"
#include "script/TimerWheel.h"

using namespace Engine;
using Clock = std::chrono::steady_clock;

namespace {

struct BenchCounter {
    int value = 0;
    int Add(int n) { return value += n; }
};

double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

void Row(const char* what, double ours, const char* peer, double theirs) {
    std::printf("%-44s %9.3f ms   %-22s %9.3f ms   ratio %.2f\n", what, ours * 1e3, peer, theirs * 1e3, ours / theirs);
}

double RunLua(LuaEnv& env, const std::string& code) {
    auto t = Clock::now();
    auto r = env.DoString(code, "bench");
    if (!r.ok) std::fprintf(stderr, "bench chunk failed: %s\n", r.message.c_str());
    return Seconds(t);
}

// The raw peers: the same work written straight against the C API.
int RawAdd(lua_State* L) {
    auto* c = static_cast<BenchCounter*>(luaL_checkudata(L, 1, "RawCounter"));
    lua_pushinteger(L, c->Add(static_cast<int>(luaL_checkinteger(L, 2))));
    return 1;
}
int RawGet(lua_State* L) {
    auto* c = static_cast<BenchCounter*>(luaL_checkudata(L, 1, "RawCounter"));
    lua_pushinteger(L, c->value);
    return 1;
}
int RawSet(lua_State* L) {
    auto* c = static_cast<BenchCounter*>(luaL_checkudata(L, 1, "RawCounter"));
    c->value = static_cast<int>(luaL_checkinteger(L, 2));
    return 0;
}
int RawNew(lua_State* L) {
    new (lua_newuserdata(L, sizeof(BenchCounter))) BenchCounter();
    luaL_setmetatable(L, "RawCounter");
    return 1;
}

void BindingBench() {
    LuaClass<BenchCounter>("Tovela", "BenchCounter").Constructor<>().Method("Add", &BenchCounter::Add).Field("value", &BenchCounter::value);
    LuaEnv env;
    lua_State* L = env.L();
    luaL_newmetatable(L, "RawCounter");
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, RawAdd);
    lua_setfield(L, -2, "Add");
    lua_pop(L, 1);
    lua_register(L, "RawNew", RawNew);
    lua_register(L, "RawGet", RawGet);
    lua_register(L, "RawSet", RawSet);
    const int n = 2000000;
    std::string N = std::to_string(n);
    // Each pair runs five times, alternating, and the best of each counts: a shared machine
    // slows single runs by more than the differences measured here.
    auto pair = [&](const char* what, const std::string& oursCode, const std::string& rawCode) {
        double ours = 1e30, raw = 1e30;
        for (int r = 0; r < 5; ++r) {
            ours = std::min(ours, RunLua(env, oursCode));
            raw = std::min(raw, RunLua(env, rawCode));
        }
        Row((std::string(what) + " x" + N).c_str(), ours, "raw lua_CFunction", raw);
    };
    pair("method call", "local c = Tovela.BenchCounter(); for i = 1, " + N + " do c:Add(1) end",
         "local c = RawNew(); for i = 1, " + N + " do c:Add(1) end");
    pair("method call (cached)", "local c = Tovela.BenchCounter(); local f = c.Add; for i = 1, " + N + " do f(c, 1) end",
         "local c = RawNew(); local f = c.Add; for i = 1, " + N + " do f(c, 1) end");
    pair("property get", "local c = Tovela.BenchCounter(); local s = 0; for i = 1, " + N + " do s = s + c.value end",
         "local c = RawNew(); local s = 0; for i = 1, " + N + " do s = s + RawGet(c) end");
    pair("property set", "local c = Tovela.BenchCounter(); for i = 1, " + N + " do c.value = i end",
         "local c = RawNew(); for i = 1, " + N + " do RawSet(c, i) end");

    // Native → Lua: a Lua function converted to a native callback, against lua_pcall by hand.
    auto r = env.DoString("local s = 0; return function(v) s = s + v end", "cb", true);
    r.values[0].Push(L);
    auto cb = LuaConv<std::function<void(int)>>::Get(L, -1);
    lua_pop(L, 1);
    double ours = 1e30, raw = 1e30;
    for (int round = 0; round < 5; ++round) {
        auto t = Clock::now();
        for (int i = 0; i < n; ++i) cb(i);
        ours = std::min(ours, Seconds(t));
        t = Clock::now();
        for (int i = 0; i < n; ++i) {
            r.values[0].Push(L);
            lua_pushinteger(L, i);
            if (lua_pcall(L, 1, 0, 0) != LUA_OK) lua_pop(L, 1);
        }
        raw = std::min(raw, Seconds(t));
    }
    Row(("callback native->Lua x" + N).c_str(), ours, "raw lua_pcall", raw);
}

void JsonBench() {
    LuaEnv env;
    env.AddBuildin("rapidjson", RapidJsonModule::Open);
    auto ok = env.DoString(R"(
        rj = require('rapidjson')
        local okc, c = pcall(require, 'cjson')
        cjson = okc and c or nil
        doc = {}
        local i = 0
        repeat
            i = i + 1
            doc[i] = {id = i, name = 'player ' .. i, balance = i * 1.25, vip = i % 3 == 0,
                      bets = {i, i * 2, i * 3}, meta = {room = 'slots', seat = i % 8, note = 'a\tb "q"'}}
        until i == 7400
        text = rj.encode(doc)
    )", "json");
    if (!ok.ok) {
        std::fprintf(stderr, "json setup failed: %s\n", ok.message.c_str());
        return;
    }
    auto size = env.DoString("return #text", "n", true);
    lua_State* L = env.L();
    size.values[0].Push(L);
    long long bytes = lua_tointeger(L, -1);
    lua_pop(L, 1);
    auto has = env.DoString("return cjson ~= nil", "h", true);
    has.values[0].Push(L);
    bool haveCjson = lua_toboolean(L, -1);
    lua_pop(L, 1);
    std::printf("JSON document: %lld bytes\n", bytes);
    if (!haveCjson) {
        std::printf("lua-cjson not found: JSON peers skipped\n");
        return;
    }
    const char* reps = "20";
    double ours = RunLua(env, std::string("for i = 1, ") + reps + " do rj.encode(doc) end");
    double theirs = RunLua(env, std::string("for i = 1, ") + reps + " do cjson.encode(doc) end");
    Row("rapidjson.encode 1 MB x20", ours, "cjson.encode", theirs);
    ours = RunLua(env, std::string("for i = 1, ") + reps + " do rj.decode(text) end");
    theirs = RunLua(env, std::string("for i = 1, ") + reps + " do cjson.decode(text) end");
    Row("rapidjson.decode 1 MB x20", ours, "cjson.decode", theirs);
}

// One round of n timers with delays up to 20 s: all added, every other one deleted, the rest
// fired by 16 ms frames. Returns seconds; `fired` counts the handlers that ran.
double WheelRound(const std::vector<int>& delays, long long& fired) {
    const int n = static_cast<int>(delays.size());
    auto t = Clock::now();
    Tovela::TimerWheel wheel;
    std::vector<int> sns(n);
    for (int i = 0; i < n; ++i) sns[i] = wheel.AddDelay(delays[i], [&fired](int) { ++fired; });
    for (int i = 0; i < n; i += 2) wheel.Delete(sns[i]);
    for (int frame = 0; frame < 1300 && wheel.liveCount() > 0; ++frame) wheel.tick(0.016f);
    return Seconds(t);
}

// The peer: a binary heap of (deadline, id) with cancellation flags, ticked the same way.
double HeapRound(const std::vector<int>& delays, long long& fired) {
    const int n = static_cast<int>(delays.size());
    auto t = Clock::now();
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    std::vector<std::function<void(int)>> handlers(n);
    std::vector<char> cancelled(n, 0);
    for (int i = 0; i < n; ++i) {
        handlers[i] = [&fired](int) { ++fired; };
        heap.emplace(delays[i], i);
    }
    for (int i = 0; i < n; i += 2) cancelled[i] = 1;
    float now = 0;
    for (int frame = 0; frame < 1300 && !heap.empty(); ++frame) {
        now += 0.016f;
        int ms = static_cast<int>(now * 1000);
        while (!heap.empty() && heap.top().first <= ms) {
            int id = heap.top().second;
            heap.pop();
            if (!cancelled[id]) handlers[id](id);
        }
    }
    return Seconds(t);
}

void TimerBench() {
    // Per operation: n adds, n/2 deletes and n/2 firings are 2n operations. Small sizes run in
    // several rounds so that each figure covers about as much work as the largest.
    std::printf("TimerWheel per operation (add, delete or fire), best of the rounds:\n");
    for (int n : {1000, 10000, 100000, 1000000}) {
        std::mt19937 rng(7);
        std::vector<int> delays(static_cast<size_t>(n));
        for (auto& d : delays) d = static_cast<int>(rng() % 20000);
        int rounds = std::max(3, 2000000 / n);
        double ours = 1e30, theirs = 1e30;
        long long wheelFired = 0, heapFired = 0;
        for (int r = 0; r < rounds; ++r) {
            ours = std::min(ours, WheelRound(delays, wheelFired));
            theirs = std::min(theirs, HeapRound(delays, heapFired));
        }
        double ops = 2.0 * n;
        std::printf("  %7d timers   wheel %7.1f ns/op   std::priority_queue %7.1f ns/op   ratio %.2f   (fired %lld / %lld)\n",
                    n, ours / ops * 1e9, theirs / ops * 1e9, ours / theirs, wheelFired / rounds, heapFired / rounds);
        if (n == 1000000) Row("TimerWheel 1M add, half delete, rest fire", ours, "std::priority_queue", theirs);
    }
}

}  // namespace

// With an argument ("binding", "json" or "timer") only that part runs, for profiling.
int main(int argc, char** argv) {
    std::string only = argc > 1 ? argv[1] : "";
    std::printf("Lua host benchmarks (time per batch; ratio = ours / peer)\n");
    if (only.empty() || only == "binding") BindingBench();
    if (only.empty() || only == "json") JsonBench();
    if (only.empty() || only == "timer") TimerBench();
    return 0;
}
