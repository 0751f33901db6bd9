// The host's companions (TxtCode, LuaVessel, LuaAsset), Lua frame tasks, and native callbacks of
// every shape the script API declares, driven from scripts in the host's environment.
#include <lua.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/lua/LuaStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichLabel.h"
#include "script/LuaAsset.h"
#include "script/LuaVessel.h"
#include "script/ScriptFixture.h"
#include "script/TxtCode.h"

using namespace Tovela;

namespace {

class ScriptCompanionsTest : public Tovela::Testing::StartedScriptFixture {
protected:
    // The translation callback and the built-in assets are static, so they would carry over into
    // the next test. The callback holds a Lua function and is therefore dropped before the base
    // fixture takes down its side.
    void TearDown() override {
        TxtCode::OnGetLocalizeText = nullptr;
        LuaAsset::ClearBuiltins();
        StartedScriptFixture::TearDown();
    }
};

TEST_F(ScriptCompanionsTest, TxtCodeShowsTheScriptsTranslation) {
    // For a key other than 'hello' the function falls off its end and returns nil, which is used
    // further down.
    Eval("Tovela.TxtCode.OnGetLocalizeText = function(key) if key == 'hello' then return 'olá' end end");
    auto* go = Engine::GameObject::Create("label");
    auto* label = go->AddComponent<Engine::RichLabel>();
    label->SetText("untranslated");
    // The object is inactive while TxtCode is added, so the key is in place before the component
    // is enabled for the first time.
    go->SetActive(false);
    auto* txt = go->AddComponent<TxtCode>();
    txt->key = "hello";
    go->SetActive(true);  // on enable: finds the label, then localizes
    EXPECT_EQ(label->text(), "olá");
    txt->key = "unknown";  // a nil answer leaves the text
    txt->Localize();
    EXPECT_EQ(label->text(), "olá");
    // An error in the script's translation function must not leave Localize, and the label keeps
    // the last text it had.
    Eval("Tovela.TxtCode.OnGetLocalizeText = function(key) error('no table yet') end");
    txt->Localize();
    EXPECT_EQ(label->text(), "olá");
}

TEST_F(ScriptCompanionsTest, LuaVesselHandsNamedObjectsToATable) {
    auto* go = Engine::GameObject::Create("panel");
    auto* button = Engine::GameObject::Create("button");
    auto* vessel = go->AddComponent<LuaVessel>();
    // There are three names for two values. Names and values pair up by index, so 'orphan' has no
    // partner and must stay nil in the table. 'title' is paired with the panel object itself.
    vessel->names = {"okButton", "title", "orphan"};
    vessel->values = {button, go};
    // The object is handed over as a plain Engine::Object pointer, yet the script calls
    // GetComponent on it, so the binding has to find the object's real type.
    LuaManager::Instance()->GetLuaEnv()->Global().Set("panel", static_cast<Engine::Object*>(go));
    EXPECT_EQ(Eval(R"(
        local v = panel:GetComponent('LuaVessel')
        local t = {}
        v:Inject(t)
        return t.okButton.name .. ' ' .. t.title.name .. ' ' .. tostring(t.orphan))"),
              "button panel nil");
}

TEST_F(ScriptCompanionsTest, LuaAssetSearchesPrefixesAndDeciphers) {
    // A plain XXTEA encryptor (the common byte-array form) to make cipher text.
    auto encrypt = [](std::vector<uint8_t> plain, const std::string& key) {
        // This is the number of 32-bit words needed for the text, rounded up, plus one for the
        // length. The 25 bytes of source below give 6 + 1 + 1 = 8 words, and two bytes give 0 + 1
        // + 1 = 2.
        size_t n = plain.size() / 4 + (plain.size() % 4 ? 1 : 0) + 1;
        std::vector<uint32_t> v(n, 0);
        // Bytes are packed with the lowest first: byte 5 goes into word 1, shifted by 8 bits.
        // Unused bytes of the last text word stay zero.
        for (size_t i = 0; i < plain.size(); ++i) v[i / 4] |= uint32_t(plain[i]) << ((i % 4) * 8);
        // The true length goes in the last word, so the reader can cut the zero padding off again
        // and notice a bad result.
        v[n - 1] = static_cast<uint32_t>(plain.size());
        uint32_t k[4] = {};
        // At most 16 key bytes are used. A shorter key is filled up with zeros and the rest of a
        // longer one is ignored.
        for (size_t i = 0; i < 16 && i < key.size(); ++i) k[i / 4] |= uint32_t(uint8_t(key[i])) << ((i % 4) * 8);
        // Short texts get more rounds: 8 words take 6 + 6 = 12, and 2 words take 6 + 26 = 32. z
        // starts as the last word because the words are mixed as a ring, in which the last one is
        // the left neighbour of the first.
        uint32_t rounds = 6 + 52 / n, sum = 0, z = v[n - 1], y;
        while (rounds--) {
            sum += 0x9E3779B9;
            uint32_t e = (sum >> 2) & 3;
            size_t p;
            for (p = 0; p < n - 1; ++p) {
                y = v[p + 1];
                // z receives the word just changed and feeds the next step, so the words must be
                // handled in this order for the text to be decipherable.
                z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
            }
            // The last word closes the ring and takes the already changed first word as its right
            // neighbour. p is declared outside the loop because its final value, n - 1, still
            // selects the key word here.
            y = v[0];
            z = v[n - 1] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
        // The whole word array is written out, including the enciphered length, so the output is a
        // multiple of 4 bytes.
        std::vector<uint8_t> out(n * 4);
        for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(v[i / 4] >> ((i % 4) * 8));
        return out;
    };
    std::string source = "return 'from lua/utility'";
    // The asset is stored under the longer prefix first, so finding it as "x.lua" shows that
    // lua/utility/ is searched too.
    LuaAsset::AddBuiltin("lua/utility/x.lua",
                         LuaAsset::Create(encrypt({source.begin(), source.end()}, LuaAsset::LuaDecodeKey), true));
    auto bytes = LuaAsset::Require("x.lua");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), source);
    LuaAsset::AddBuiltin("lua/x.lua", LuaAsset::Create({'l', 'u', 'a'}, false));
    // The name is given without its extension this time and must still be found. Both prefixes now
    // hold an x.lua, so the answer also shows their order.
    auto first = LuaAsset::Require("x");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(std::string(first->begin(), first->end()), "lua");  // the earlier prefix wins
    EXPECT_FALSE(LuaAsset::Require("y.lua").has_value());
    EXPECT_FALSE(LuaAsset::Require("").has_value());
    // Dots in a module name stand for folders, so "a.b" leads to a/b.lua. The asset lies under
    // neither of the prefixes used above.
    LuaAsset::AddBuiltin("a/b.lua", LuaAsset::Create({'a', 'b'}, false));
    EXPECT_TRUE(LuaAsset::Require("a.b").has_value());
    // A cipher text whose length word is out of range, or a wrong key, gives nothing.
    EXPECT_FALSE(LuaAsset::Create(std::vector<uint8_t>(16, 0x5A), true)->GetDecodeBytes().has_value());
    auto wrongKey = LuaAsset::Create(encrypt({'h', 'i'}, "another key....."), true);
    EXPECT_FALSE(wrongKey->GetDecodeBytes().has_value());
}

TEST_F(ScriptCompanionsTest, LuaFrameTasksWaitForWhatTheyYield) {
    auto& rt = Engine::Runtime::Get();
    // The task notes the frame number before and after each wait, and the checks below compare
    // neighbouring entries. The inner task yields just twice, so it has ended long before the
    // outer one comes to wait for it.
    Eval(R"(
        steps = {}
        local host = Tovela.LuaManager.Instance
        local inner = host:StartTask(function() coroutine.yield(); coroutine.yield() end)
        handle = host:StartTask(function()
            steps[#steps + 1] = Engine.Time.frameCount
            coroutine.yield()
            steps[#steps + 1] = Engine.Time.frameCount
            coroutine.yield(Engine.WaitForSeconds(0.1))
            steps[#steps + 1] = Engine.Time.frameCount
            coroutine.yield(inner)
            steps[#steps + 1] = Engine.Time.frameCount
            coroutine.yield(0.02)
            error('task failed here')
        end))");
    Engine::Log::Capture log;
    // Twenty frames cover the waits of one frame, about 0.1 s and 0.02 s, with several to spare.
    for (int i = 0; i < 20; ++i) rt.Step();
    auto step = [&](int i) { return std::stoll(Eval("return steps[" + std::to_string(i) + "]")); };
    EXPECT_EQ(step(2), step(1) + 1);           // nothing: the next frame
    // A frame lasts 0.02 s, so 0.1 s takes 5 frames. The upper bound leaves room for one more, in
    // case the sum falls just short of the target.
    EXPECT_GE(step(3), step(2) + 5);           // 0.1 s at 50 frames a second
    EXPECT_LE(step(3), step(2) + 6);
    EXPECT_EQ(step(4), step(3));               // the inner task had ended already
    EXPECT_TRUE(Tovela::Testing::LogHas(*log, "frame task: [string \"eval\"]:14: task failed here"));
    // A task that ends in an error counts as done, so whatever waits on its handle is not held up.
    EXPECT_EQ(Eval("return tostring(handle.IsDone)"), "true");
    EXPECT_EQ(Eval("local ok, e = pcall(Tovela.LuaManager.Instance.StartTask, Tovela.LuaManager.Instance, 5); return ok"),
              "false");
    // A task whose behaviour goes away ends with it.
    Eval(R"(
        local go = Engine.GameObject.Create('holder')
        count = 0
        Tovela.LuaManager.Instance:StartTask(function() end)
        go:AddComponent('LuaVessel'):StartTask(function() while true do count = count + 1; coroutine.yield() end end)
        Engine.Object.DestroyImmediate(go))");
    rt.Step();
    // StartTask runs the function at once up to its first yield, which gives the 1. The object is
    // destroyed in the same chunk, and the frame stepped afterwards must add nothing.
    EXPECT_EQ(Eval("return count"), "1");
}

TEST_F(ScriptCompanionsTest, FrameTasksRefuseWhatTheyCannotWaitForAndWaitInRealTime) {
    auto& rt = Engine::Runtime::Get();
    Engine::Log::Capture log;
    // A table, a string and a value type cannot be waited for, although a plain number can, as the
    // 0.02 in the test before shows.
    for (const char* yielded : {"{}", "'soon'", "Engine.Vector3(1, 2, 3)"}) {
        Eval(std::string("after = false; bad = Tovela.LuaManager.Instance:StartTask(function() coroutine.yield(") + yielded +
             ") after = true end)");
        rt.Step();
        // The code behind the yield must not run, and the task must still be reported as done
        // instead of hanging.
        EXPECT_EQ(Eval("return tostring(after) .. ' ' .. tostring(bad.IsDone)"), "false true") << yielded;
    }
    // The exact count means one message for each refused value, with none repeated on a later
    // frame.
    EXPECT_EQ(log->Count("frame task: a Lua frame task yielded a value it cannot wait for"), 3u);
    // With the game paused, real time goes on and scaled time does not.
    Eval(R"(
        Engine.Time.timeScale = 0
        real, scaled, start = 0, 0, Engine.Time.frameCount
        local host = Tovela.LuaManager.Instance
        host:StartTask(function() coroutine.yield(Engine.WaitForSecondsRealtime(0.1)); real = Engine.Time.frameCount end)
        host:StartTask(function() coroutine.yield(Engine.WaitForSeconds(0.1)); scaled = Engine.Time.frameCount end))");
    // Twenty frames are 0.4 s of real time, four times the wait, so the scaled task had ample time
    // to resume wrongly.
    for (int i = 0; i < 20; ++i) rt.Step();
    // If the real-time task never resumed, real would still be 0 and this difference could not
    // reach 5.
    int waited = std::stoi(Eval("return real - start"));
    EXPECT_GE(waited, 5);  // 0.1 s at 50 frames a second
    EXPECT_LE(waited, 6);
    EXPECT_EQ(Eval("return scaled"), "0");
    // The scripts above left time stopped, so the scale is put back before the test ends.
    Eval("Engine.Time.timeScale = 1");
}

TEST_F(ScriptCompanionsTest, WidgetEventsTakeLuaListenersAndOutliveNoWidget) {
    auto* go = Engine::GameObject::Create("ok");
    auto* button = go->AddComponent<Engine::Button>();
    LuaManager::Instance()->GetLuaEnv()->Global().Set("button", button);
    // The listeners add 1 and 10, so a total of 11 shows that each ran exactly once. onClick is
    // kept as a global to be used again after the button is gone.
    EXPECT_EQ(Eval(R"(
        clicks = 0
        onClick = button.onClick
        local id = onClick:AddListener(function() clicks = clicks + 1 end)
        onClick:AddListener(function() clicks = clicks + 10 end)
        return onClick.listenerCount)"),
              "2");
    button->onClick.Invoke();
    EXPECT_EQ(Eval("return clicks"), "11");
    // Lua still holds the event after its widget is destroyed. Using it must raise a readable
    // error and not touch the dead button.
    Engine::Object::DestroyImmediate(go);
    std::string msg = Eval("onClick:AddListener(function() end)");
    EXPECT_NE(msg.find("the event's widget has been destroyed"), std::string::npos) << msg;
}

TEST_F(ScriptCompanionsTest, CallbacksOfEveryDeclaredShape) {
    // Native callbacks of each shape, built from Lua functions and called from native code.
    lua_State* L = LuaManager::Instance()->GetLuaEnv()->L();
    // Compiles the function text as an expression and leaves the function on the Lua stack,
    // returning its index. The caller has to pop it.
    auto fn = [&](const char* code) {
        auto r = LuaManager::Instance()->GetLuaEnv()->DoString(std::string("return ") + code, "shape", true);
        EXPECT_TRUE(r.ok) << r.message;
        r.values[0].Push(L);
        return lua_gettop(L);
    };
    // The first argument is an empty tag whose type names the wanted std::function, so a single
    // lambda can serve all the shapes.
    auto take = [&](auto type, const char* code) {
        using F = typename decltype(type)::type;
        int at = fn(code);
        F f = Engine::LuaConv<F>::Get(L, at);
        // The function leaves the stack before the callback is used, so the converted callback
        // must keep its own reference to it.
        lua_pop(L, 1);
        return f;
    };
    Eval("seen = {}");
    take(std::type_identity<std::function<void()>>{}, "function() seen[#seen+1] = 'none' end")();
    take(std::type_identity<std::function<void(std::string)>>{}, "function(s) seen[#seen+1] = s end")("str");
    take(std::type_identity<std::function<void(int)>>{}, "function(i) seen[#seen+1] = i end")(3);
    EXPECT_TRUE(take(std::type_identity<std::function<bool(int)>>{}, "function(i) return i > 2 end")(3));
    take(std::type_identity<std::function<void(int, std::string)>>{}, "function(i, s) seen[#seen+1] = i .. s end")(4, "x");
    // The byte vector reaches Lua as a value whose length is 3, giving the entry "5:3".
    take(std::type_identity<std::function<void(int, const std::vector<uint8_t>&)>>{},
         "function(i, b) seen[#seen+1] = i .. ':' .. #b end")(5, {0, 1, 2});
    take(std::type_identity<std::function<void(uint16_t, const std::string&)>>{},
         "function(c, r) seen[#seen+1] = c .. r end")(1000, "closed");
    // The sum 2^40 + 1 = 1099511627777 does not fit in 32 bits, so it comes out right only if both
    // arguments keep their full width.
    take(std::type_identity<std::function<void(uint64_t, uint64_t)>>{}, "function(a, b) seen[#seen+1] = a + b end")(
        (1ull << 40), 1);
    take(std::type_identity<std::function<void(const std::string&, uint64_t, uint64_t)>>{},
         "function(g, a, b) seen[#seen+1] = g .. a .. '/' .. b end")("keno", 1, 2);
    take(std::type_identity<std::function<void(const std::string&, bool)>>{},
         "function(g, ok) seen[#seen+1] = g .. tostring(ok) end")("wheel", true);
    take(std::type_identity<std::function<void(int16_t, std::string)>>{}, "function(c, s) seen[#seen+1] = c .. s end")(-2, "s");
    EXPECT_DOUBLE_EQ((take(std::type_identity<std::function<double(double, double)>>{}, "function(a, b) return a * b end")(1.5, 4)),
                     6.0);
    auto getter = take(std::type_identity<std::function<Engine::Vector3()>>{}, "function() return Engine.Vector3(1, 2, 3) end");
    EXPECT_EQ(getter(), Engine::Vector3(1, 2, 3));
    auto wrong = take(std::type_identity<std::function<Engine::Vector3()>>{}, "function() return 'not a vector' end");
    EXPECT_EQ(wrong(), Engine::Vector3());  // a result of the wrong type reads as the default
    // The calls that return a value, such as the bool and double ones, add nothing to seen, so
    // they have no entry in this list.
    EXPECT_EQ(Eval("return table.concat(seen, ',')"),
              "none,str,3,4x,5:3,1000closed,1099511627777,keno1/2,wheeltrue,-2s");
}

}  // namespace
