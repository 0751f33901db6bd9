// Members of the script API driven from Lua where their behaviour is the binding's own: integer
// parameters that wrap, the null test on every engine object, native frame tasks handed to
// scripts, the stream buffer's parts, the byte form of SaveFile, network callbacks that raise,
// and component types that stored templates name.
#include <fstream>
#include <iterator>

#include <lua.hpp>

#include "launch/UpdateManager.h"
#include "net/RvTcpNetwork.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/LuaStack.h"
#include "script/ScriptApi.h"
#include "script/ScriptFixture.h"

using namespace Tovela;
using Tovela::Testing::LogHas;

namespace {

class ScriptApiSurfaceTest : public Tovela::Testing::StartedScriptFixture {};

TEST_F(ScriptApiSurfaceTest, IntegersInTheUnsignedRangeOfTheirWidthWrap) {
    // Scripts write unsigned operation codes into signed 16- and 32-bit parameters: the value
    // is taken as a bit pattern. One past the unsigned range is refused, naming the member.
    struct Case {
        const char* method;
        const char* value;
        const char* same;  // the signed value with the same bits
    } wraps[] = {
        {"WriteShort", "0x8001", "-32767"}, {"WriteShort", "0xFFFF", "-1"},  {"WriteInt", "0xFFFFFFFF", "-1"},
        {"WriteInt", "0x80000000", "-2147483648"}, {"WriteByte", "-1", "255"}, {"WriteInt", "3.0", "3"},
    };
    // Each pair is written into two separate buffers and the bytes are compared, so the check does
    // not depend on byte order. For example, 0x8001 is 32769, and 32769 - 65536 = -32767 has the
    // same 16 bits. WriteByte goes the other way, with -1 stored as 255, and the float 3.0 passes
    // because its value is whole.
    for (auto& c : wraps) {
        std::string code = std::string("local a, b = Tovela.ByteBuffer(), Tovela.ByteBuffer(); a:") + c.method + "(" +
                           c.value + "); b:" + c.method + "(" + c.same + "); return a:ToBytes() == b:ToBytes()";
        EXPECT_EQ(Eval(code), "true") << c.method << " " << c.value;
    }
    // These values sit just outside what each width accepts. Sixteen bits take -32768 to 65535, so
    // 65536 and -32769 fail, and a byte takes -128 to 255, so 256 and -129 fail.
    struct Refused {
        const char* method;
        const char* value;
    } refused[] = {
        {"WriteShort", "0x10000"}, {"WriteShort", "-32769"}, {"WriteInt", "0x100000000"},
        {"WriteInt", "-0x80000001"}, {"WriteByte", "256"}, {"WriteByte", "-129"},
    };
    for (auto& c : refused) {
        // Eval returns the text of a raised error in place of a result, so a refusal can be
        // searched like any other answer.
        std::string msg = Eval(std::string("Tovela.ByteBuffer():") + c.method + "(" + c.value + ")");
        EXPECT_NE(msg.find(std::string("no overload of Tovela.ByteBuffer.") + c.method + " matches the arguments (integer)"),
                  std::string::npos)
            << msg;
        // Besides naming the call that failed, the message has to list the signature that was
        // available, so a script writer can see what the member takes.
        EXPECT_NE(msg.find(std::string(c.method) + "(v: integer)"), std::string::npos) << msg;
    }
}

TEST_F(ScriptApiSurfaceTest, IsNullWorksOnEveryEngineObjectDestroyedOrNot) {
    // The transform is asked as well as the object, because destroying a game object takes its
    // components with it. Both Lua handles are still held afterwards, and IsNull has to answer on
    // them without raising.
    EXPECT_EQ(Eval(R"(
        local go = Engine.GameObject.Create('n')
        local t = go.transform
        local live = tostring(go:IsNull()) .. tostring(t:IsNull())
        Engine.Object.DestroyImmediate(go)
        return live .. ' ' .. tostring(go:IsNull()) .. tostring(t:IsNull()))"),
              "falsefalse truetrue");
    // Other members of a destroyed object still raise.
    EXPECT_NE(Eval("local go = Engine.GameObject.Create('d'); Engine.Object.DestroyImmediate(go); return go:SetActive(true)")
                  .find("has been destroyed"),
              std::string::npos);
}

TEST_F(ScriptApiSurfaceTest, NativeFrameTasksComeBackAsHandles) {
    // The script names um, check and same are globals on purpose of sharing: each Eval is a chunk
    // of its own, and a local would be gone by the next one.
    Eval("um = Tovela.UpdateManager.Instance");
    // A channel of 0 is reported to scripts as 2019999, while a set channel such as 7 comes back
    // unchanged.
    UpdateManager::Instance()->channel = 0;
    EXPECT_EQ(Eval("return um:GetChannel()"), "2019999");
    UpdateManager::Instance()->channel = 7;
    EXPECT_EQ(Eval("return um:GetChannel()"), "7");
    // With no domain left the check ends by itself; its handle says so.
    Engine::Log::Capture log;
    // The returned handle is passed straight back to StartCoroutine, so a native task must be
    // accepted there like one made by a script. The log is searched before the first Step, which
    // means the check has to reach its message during this call.
    Eval("check = um:StartCheckValidDomain(); same = Tovela.LuaManager.Instance:StartCoroutine(check)");
    EXPECT_TRUE(log->Contains("没有可用的域名了"));
    // Three frames give both the check and the task that waits on it time to finish.
    for (int i = 0; i < 3; ++i) Engine::Runtime::Get().Step();
    EXPECT_EQ(Eval("return tostring(check.IsDone) .. tostring(same.IsDone)"), "truetrue");
    Eval("um.OnInLobbyUpdate = function() lobbyChecked = true end");
    // The callback was assigned from Lua and is called here from native code. The global flag it
    // sets is read back by the next chunk.
    UpdateManager::Instance()->OnInLobbyUpdate();
    EXPECT_EQ(Eval("return tostring(lobbyChecked)"), "true");
}

TEST_F(ScriptApiSurfaceTest, StreamBufferPartsKeepTheirBufferAndSurviveItsDispose) {
    // The two writes move the position to 4 + 2 = 6. After rewinding, 0xFFFF read as a signed
    // 16-bit value is -1, and the reader stands at 6 again. The buffer was made with 8 bytes, so
    // Read(100) returns the remaining 2, and ReadByte at the end gives -1. The last value checks
    // that the writer's BaseStream is the same object as memStream.
    EXPECT_EQ(Eval(R"(
        local sb = Tovela.StreamBuffer(8, true, true)
        local w, r, m = sb.binaryWriter, sb.binaryReader, sb.memStream
        sb = nil
        collectgarbage(); collectgarbage()   -- the parts hold the buffer
        w:WriteInt32(0x01020304); w:WriteUInt16(0xFFFF)
        local at = m.Position
        m.Position = 0
        local a, b = r:ReadInt32(), r:ReadInt16()
        local rest = m:Read(100)              -- what is left, not 100 bytes
        return table.concat({at, string.format('%x', a), b, #rest, m:ReadByte(), tostring(w.BaseStream == m)}, ' '))"),
              "6 1020304 -1 2 -1 true");
    // After Dispose the parts see an empty buffer: nothing to read, no room to write.
    std::string msg = Eval(R"(
        local sb = Tovela.StreamBuffer(4, true, true)
        local m, w = sb.memStream, sb.binaryWriter
        sb:Dispose()
        local ok, e = pcall(w.WriteInt32, w, 1)
        return m.Length .. ' ' .. m:ReadByte() .. ' ' .. tostring(ok) .. ' ' .. e)");
    // The prefix reads as length 0, ReadByte at its end with -1, and a failed write. The error
    // text follows it, which is why this is a prefix test.
    EXPECT_EQ(msg.rfind("0 -1 false ", 0), 0u) << msg;
    EXPECT_NE(msg.find("not expandable"), std::string::npos) << msg;
    // A buffer created with false as its second argument raises as soon as its binaryWriter is
    // asked for, before any write.
    EXPECT_NE(Eval("return Tovela.StreamBuffer(4, false, true).binaryWriter").find("can not write"), std::string::npos);
}

TEST_F(ScriptApiSurfaceTest, SaveFileWritesBytesAndCreatesItsFolders) {
    // The doubled backslashes leave the escapes for Lua to read, so the string holds the four
    // bytes 'a', 0, 'b' and 255. The zero byte shows that the length is carried along and the data
    // is not cut at the first NUL.
    Eval("Tovela.FileTool.SaveFile('a\\0b\\255', '" + root.string() + "/saved/', 'deep/er/file.bin')");
    std::ifstream in(root / "saved/deep/er/file.bin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length 4 is given explicitly, because building the expected string from the literal
    // alone would stop at its zero byte.
    EXPECT_EQ(bytes, std::string("a\0b\xff", 4));
}

TEST_F(ScriptApiSurfaceTest, PacketHandlersRaiseToTheClient) {
    // The network clients log a failing handler as "Got the an exception :" and go on; for
    // that the Lua error has to reach them instead of being logged on the way.
    Eval(R"(
        net = Tovela.RvTcpNetwork(1024, 4096)
        net.ReceivePkgHandle = function(code, body) if code == 2 then error('bad packet ' .. #body) end seen = code end
        net.OnClosed = function(sender, code, msg) error('closed ' .. code) end)");
    // The native client is reached through the script's own global: its value is pushed, unboxed
    // to a pointer, and popped to keep the stack level. The pointer remains usable after the pop
    // because the global net still refers to the object.
    auto net = LuaManager::Instance()->GetLuaEnv()->GetGlobal("net");
    lua_State* L = LuaManager::Instance()->GetLuaEnv()->L();
    net.Push(L);
    auto* client = Engine::LuaBoxGet<RvTcpNetwork>(Engine::LuaToBox(L, -1));
    lua_pop(L, 1);
    ASSERT_NE(client, nullptr);
    // Code 1 takes the path that does not fail, which shows the handler is connected before the
    // failing call is tried.
    client->ReceivePkgHandle(1, {7});
    EXPECT_EQ(Eval("return seen"), "1");
    try {
        // The handler puts the body's length into its error, so the 2 in "bad packet 2" counts the
        // bytes {1, 2}.
        client->ReceivePkgHandle(2, {1, 2});
        ADD_FAILURE() << "the handler's error did not reach the client";
    } catch (const Engine::LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("bad packet 2"), std::string::npos) << e.what();
    }
    // Get() takes out the stored callback so that it can be called directly, with the client
    // passed as the sender.
    EXPECT_THROW(client->OnClosed.Get()(client, -5, "x"), Engine::LuaException);
}

TEST_F(ScriptApiSurfaceTest, PlatformValueTypesAndEnumerations) {
    // The direction (0, 0, 2) is normalized first, so GetPoint(3) is three units along z from (1,
    // 0, 0), not six.
    EXPECT_EQ(Eval("local r = Engine.Ray(Engine.Vector3(1, 0, 0), Engine.Vector3(0, 0, 2)); return tostring(r:GetPoint(3))"),
              "(1.00, 0.00, 3.00)");
    // The direction (3, 4) has length 5 and becomes (0.6, 0.8). Five units along it give (3, 4),
    // and adding the origin (0, 1) gives (3, 5).
    EXPECT_EQ(Eval("local r = Engine.Ray2D(Engine.Vector2(0, 1), Engine.Vector2(3, 4)); return tostring(r:GetPoint(5))"),
              "(3.00, 5.00)");
    // Enumeration values reach Lua as plain integers, so the two modes join into "11". The
    // raycaster's flag is never set here, so the final true is its default.
    EXPECT_EQ(Eval(R"(
        local go = Engine.GameObject.Create('ui')
        local scaler = go:AddComponent('CanvasScaler')
        scaler.uiScaleMode = Engine.ScaleMode.ScaleWithScreenSize
        scaler.screenMatchMode = Engine.ScreenMatchMode.Expand
        local caster = go:AddComponent('GraphicRaycaster')
        return scaler.uiScaleMode .. scaler.screenMatchMode .. tostring(caster.ignoreReversedGraphics))"),
              "11true");
    EXPECT_EQ(Eval("local ws = Tovela.TovelaWebSocket.Instance; ws:Dispose(); return tostring(ws.socket)"), "nil");
}

TEST_F(ScriptApiSurfaceTest, TemplatesCarryEveryNamedComponentType) {
    // Types a stored template names must be creatable by name before any code added one.
    ScriptApi::RegisterAll();
    // Each name is used twice below, as the child's name and as its component's type, so a failure
    // can report which type is at fault.
    const char* types[] = {"UIRawImage", "UIBlueprintConfig", "LoadImageTool", "ImageLoader", "FullScreenHelper",
                           "DontDestroy", "TxtCode", "LuaVessel", "GameLaunch", "HttpTool", "GraphicRaycaster"};
    std::string children;
    for (const char* t : types) {
        if (!children.empty()) children += ",";
        children += std::string(R"({"name":")") + t + R"(","components":[{"type":")" + t + R"("}]})";
    }
    std::string json = R"({"format":1,"root":{"name":"Everything","children":[)" + children + "]}}";
    // The template is written to disk and loaded back as a bundle, so the types are created by the
    // loader from their names and not by AddComponent calls in this test.
    Engine::BundleWriter w("everything");
    w.AddAsset("assets/ui/Everything.prefab", Engine::AssetKind::GameObject, std::vector<uint8_t>(json.begin(), json.end()));
    std::string error;
    ASSERT_TRUE(w.WriteToFile((root / "everything").string(), &error)) << error;
    // The capture starts before the load, so that a failed LoadAsset can show the first logged
    // line in its message.
    Engine::Log::Capture log;
    auto* bundle = Engine::AssetBundle::LoadFromFile((root / "everything").string());
    ASSERT_NE(bundle, nullptr);
    auto* prefab = bundle->LoadAsset<Engine::GameObject>("Everything");
    ASSERT_NE(prefab, nullptr) << (log->Lines().empty() ? "" : log->Lines().front().text);
    // The children are checked on an instance of the template, so each component has to survive
    // both loading and cloning.
    Engine::GameObject* copy = Engine::Object::Instantiate(prefab);
    for (const char* t : types) {
        Engine::Transform* child = copy->transform()->Find(t);
        ASSERT_NE(child, nullptr) << t;
        bool found = false;
        // A child can carry components other than the named one, so all of them are searched.
        // FindFor may give null, hence the test of info before its name is read.
        for (auto& c : child->gameObject()->components()) {
            const Engine::TypeInfo* info = Engine::TypeRegistry::FindFor(*c);
            found = found || (info && info->name == t);
        }
        EXPECT_TRUE(found) << t;
    }
}

}  // namespace

TEST_F(ScriptApiSurfaceTest, ComponentTypesWithoutGlueStillReachTheirObjectAndSwitch) {
    // The launcher hands its loading screen to the scripts, which close it through its object.
    ScriptApi::RegisterAll();
    // Two behaviours sit on the object, and a lookup by the base name 'Behaviour' has to return
    // the first one added, loading. Switching the object off and disabling words must not stop
    // either component from reaching its object.
    EXPECT_EQ(Eval(R"(
        local go = Engine.GameObject.Create('uiinit')
        local loading = go:AddComponent('UIInitLoading')
        local words = go:AddComponent('StartLanguage')
        loading.gameObject:SetActive(false)
        words.enabled = false
        return tostring(loading.gameObject == go) .. ' ' .. tostring(go.activeSelf) .. ' ' ..
               tostring(words.enabled) .. ' ' .. tostring(go:GetComponent('Behaviour') == loading) .. ' ' ..
               tostring(words.transform == go.transform))"),
              "true false false true true");
}
