// The binding layer against a small fixture of native types: overloads, properties, value
// types with operators, engine objects through weak handles, shared objects and callbacks.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/lua/LuaClass.h"
#include "platform/lua/LuaEnv.h"
#include "support/LuaEval.h"

using namespace Engine;

namespace {

// Has overloads that differ in argument type and in count, an instance and a static field, and a
// std::function that a script can fill. The number overloads add to value and the text one appends
// to label, so a result shows which kind was chosen.
struct Counter {
    int value = 0;
    std::string label = "c";
    int Add(int n) { return value += n; }
    std::string Add(const std::string& s) { return label += s; }
    int Add(int a, int b) { return value += a + b; }
    static int Twice(int x) { return x * 2; }
    static inline int created = 0;
    std::function<void(int)> onChange;
    void Fire() {
        if (onChange) onChange(value);
    }
};

struct Point {
    float x = 0, y = 0;
    Point() = default;
    Point(float x_, float y_) : x(x_), y(y_) {}
};

// speed is listed only in Reflect, while spins is also bound through LuaClass; a script that
// reaches speed therefore goes through the type registry.
class Spinner : public Behaviour {
public:
    float speed = 1;
    int spins = 0;
    void Spin() { ++spins; }
    static void Reflect(TypeBuilder<Spinner>& b) { b.Field("speed", &Spinner::speed).Field("spins", &Spinner::spins); }
};

// Has no LuaClass of its own; scripts get at depth through the type registry, where SetUp
// registers this type.
class Hidden : public Behaviour {
public:
    int depth = 3;
    static void Reflect(TypeBuilder<Hidden>& b) { b.Base<Behaviour>().Field("depth", &Hidden::depth); }
};

struct NoCtor {};

// A result type of the kind the file helpers return: a failure carries its text.
struct Outcome {
    bool good;
    std::string why;
    bool ok() const { return good; }
    const std::string& error() const { return why; }
};

bool LogHas(CaptureSink& sink, const std::string& part) {
    for (auto& l : sink.Lines())
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

enum class Mode { Off = 0, Slow = 1, Fast = 2 };

// The registrations are not tied to one LuaEnv, so the flag lets them run once although SetUp
// calls this for each test.
void RegisterFixture() {
    static bool done = false;
    if (done) return;
    done = true;
    LuaClass<Object>("Engine", "Object").Property("name", &Object::name, &Object::SetName);
    LuaClass<Component>("Engine", "Component").Base<Object>().Property("gameObject", &Component::gameObject);
    LuaClass<Behaviour>("Engine", "Behaviour").Base<Component>().Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled);
    LuaClass<GameObject>("Engine", "GameObject")
        .Base<Object>()
        .StaticMethod("Create", [](const std::string& n) { return GameObject::Create(n); })
        .Method("AddSpinner", [](GameObject& g) { return g.AddComponent<Spinner>(); })
        .Method("AddHidden", [](GameObject& g) { return g.AddComponent<Hidden>(); })
        .StaticMethod("Destroy", [](Object* o) { Object::DestroyImmediate(o); });
    LuaClass<Spinner>("Tovela", "Spinner").Base<Behaviour>().Method("Spin", &Spinner::Spin).ReadOnlyField("spins", &Spinner::spins);
    // The casts pick one overload each, as &Counter::Add alone is ambiguous; the names after them
    // appear in the overload list of a mismatch error. Explode throws a standard exception,
    // ExplodeOddly an int that no handler for std::exception catches, and Refuse returns an
    // Outcome whose ok() is false, which the binding turns into an error with its text.
    LuaClass<Counter>("Tovela", "Counter")
        .Constructor<>()
        .Method("Add", static_cast<int (Counter::*)(int)>(&Counter::Add), "n")
        .Method("Add", static_cast<std::string (Counter::*)(const std::string&)>(&Counter::Add), "text")
        .Method("Add", static_cast<int (Counter::*)(int, int)>(&Counter::Add), "a, b")
        .Method("Fire", &Counter::Fire)
        .Method("Explode", [](Counter&) -> int { throw std::runtime_error("native failure"); })
        .Method("ExplodeOddly", [](Counter&) { throw 42; })
        .StaticMethod("Refuse", [] { return Outcome{false, "refused by native code"}; })
        .StaticMethod("Twice", &Counter::Twice)
        .StaticField("created", &Counter::created)
        .Field("value", &Counter::value)
        .Field("label", &Counter::label)
        .Field("onChange", &Counter::onChange);
    // __mul is registered twice, so that a number may stand on either side of the point.
    LuaClass<Point>("Engine", "Point")
        .Value()
        .Constructor<float, float>("x, y")
        .Constructor<>()
        .Field("x", &Point::x)
        .Field("y", &Point::y)
        .Operator("__add", [](const Point& a, const Point& b) { return Point(a.x + b.x, a.y + b.y); })
        .Operator("__mul", [](const Point& a, float s) { return Point(a.x * s, a.y * s); })
        .Operator("__mul", [](float s, const Point& a) { return Point(a.x * s, a.y * s); })
        .Operator("__eq", [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; });
    LuaEnum<Mode>("Engine", "Mode").Value("Off", Mode::Off).Value("Slow", Mode::Slow).Value("Fast", Mode::Fast);
    LuaClass<NoCtor>("Tovela", "NoCtor");
}

class LuaBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFixture();
        Runtime::Get().Reset();
        TypeRegistry::Register<Hidden>();
    }
    // Chunks are named "test": the log lines of errors raised in them say so.
    std::string Run(const std::string& code) { return Tovela::Testing::RunLua(env, code, "test"); }
    // Counterpart of Run for code that has to fail: running to the end is a test failure, and the
    // message is returned for the caller to search.
    std::string Error(const std::string& code) {
        auto r = env.DoString(code, "test");
        EXPECT_FALSE(r.ok) << "expected an error from: " << code;
        return r.message;
    }
    LuaEnv env;
};

// The number overload runs twice on one counter, 2 + 3 = 5; text goes to the label, "c" plus "x";
// two numbers add up to 3.
TEST_F(LuaBindingTest, OverloadsAreChosenByCountAndTypes) {
    EXPECT_EQ(Run("local c = Tovela.Counter(); c:Add(2); return c:Add(3)"), "5");
    EXPECT_EQ(Run("local c = Tovela.Counter(); return c:Add('x')"), "cx");
    EXPECT_EQ(Run("local c = Tovela.Counter(); return c:Add(1, 2)"), "3");
    EXPECT_EQ(Run("return Tovela.Counter.Twice(21)"), "42");
}

TEST_F(LuaBindingTest, MismatchNamesTypeMemberAndOverloads) {
    std::string msg = Error("local c = Tovela.Counter(); c:Add({})");
    EXPECT_NE(msg.find("Tovela.Counter.Add"), std::string::npos) << msg;
    EXPECT_NE(msg.find("(table)"), std::string::npos) << msg;
    EXPECT_NE(msg.find("Add(a: integer, b: integer)"), std::string::npos) << msg;
    EXPECT_NE(Error("Tovela.NoCtor()").find("Tovela.NoCtor has no public constructor"), std::string::npos);
    // Called with a dot, 1 takes the place of self, and the error has to point at that.
    EXPECT_NE(Error("local c = Tovela.Counter(); c.Add(1)").find("as self"), std::string::npos);
    EXPECT_NE(Error("local c = Tovela.Counter(); c.value = 'x'").find("expected integer"), std::string::npos);
    EXPECT_NE(Error("local c = Tovela.Counter(); c.nothing = 1").find("no writable member 'nothing'"), std::string::npos);
    // A float that is not integral does not pass for an integer; one that is does.
    EXPECT_FALSE(env.DoString("Tovela.Counter.Twice(1.5)").ok);
    EXPECT_EQ(Run("return Tovela.Counter.Twice(2.0)"), "4");
}

TEST_F(LuaBindingTest, FieldsStaticFieldsAndEnums) {
    // The static field outlives a single test, so it is given a known value first. The script then
    // raises it to 8, and the C++ side has to see that write.
    Counter::created = 7;
    EXPECT_EQ(Run("local c = Tovela.Counter(); c.value = 4; c.label = 'z'; return c.value .. c.label"), "4z");
    EXPECT_EQ(Run("Tovela.Counter.created = Tovela.Counter.created + 1; return Tovela.Counter.created"), "8");
    EXPECT_EQ(Counter::created, 8);
    EXPECT_EQ(Run("return Engine.Mode.Fast"), "2");
    EXPECT_EQ(Run("return Engine.NoSuchType == nil"), "true");
}

TEST_F(LuaBindingTest, ValueTypesCopyAndUseOperators) {
    // (1, 2) * 2 is (2, 4), plus (0.5, 0) is (2.5, 4). Lua writes a float with a whole value as
    // 4.0, which shows that the fields arrive as floats and not as integers.
    EXPECT_EQ(Run("local a = Engine.Point(1, 2); local b = a * 2 + Engine.Point(0.5, 0); return b.x .. ',' .. b.y"), "2.5,4.0");
    // The number comes first here, so the second __mul overload answers; == compares two separate
    // boxes through __eq.
    EXPECT_EQ(Run("return 3 * Engine.Point(1, 1) == Engine.Point(3, 3)"), "true");
    // A value taken from a field is a copy: changing it leaves the original alone.
    EXPECT_EQ(Run("local a = Engine.Point(1, 2); local b = Engine.Point(a.x, a.y); b.x = 9; return a.x"), "1.0");
    EXPECT_NE(Error("return Engine.Point(1, 2) * 'x'").find("Engine.Point.__mul"), std::string::npos);
}

// rawequal skips metamethods, so it shows that reaching the same object twice gives the same box.
// Destroying the object also makes its component read as null, and tostring of a destroyed object
// gives "null".
TEST_F(LuaBindingTest, EngineObjectsReadAsNullOnceDestroyed) {
    EXPECT_EQ(Run(R"(
        local go = Engine.GameObject.Create('box')
        local s = go:AddSpinner()
        s:Spin(); s:Spin()
        local same = rawequal(s.gameObject, go)
        go.name = 'renamed'
        Engine.GameObject.Destroy(go)
        return tostring(same) .. ' ' .. tostring(Engine.IsNull(go)) .. ' ' .. tostring(Engine.IsNull(s)) .. ' ' .. tostring(go))"),
              "true true true null");
    std::string msg = Error("local go = Engine.GameObject.Create('x'); Engine.GameObject.Destroy(go); return go.name");
    EXPECT_NE(msg.find("destroyed"), std::string::npos) << msg;
    msg = Error("local go = Engine.GameObject.Create('x'); local s = go:AddSpinner(); Engine.GameObject.Destroy(go); s:Spin()");
    EXPECT_NE(msg.find("Tovela.Spinner.Spin: the Tovela.Spinner has been destroyed"), std::string::npos) << msg;
    // A destroyed object passed where an object is expected arrives as null.
    EXPECT_EQ(Run("local go = Engine.GameObject.Create('x'); Engine.GameObject.Destroy(go); Engine.GameObject.Destroy(go); return 1"), "1");
}

// speed is not among Spinner's LuaClass members and Hidden has no LuaClass at all, so these fields
// are reached as Reflect names them: depth starts at 3 and becomes 4. The type is still checked,
// as the refused text for depth shows.
TEST_F(LuaBindingTest, ReflectionFallbackReachesRegistryFields) {
    EXPECT_EQ(Run(R"(
        local go = Engine.GameObject.Create('r')
        local s = go:AddSpinner()
        s.speed = 2.5
        local h = go:AddHidden()
        h.depth = h.depth + 1
        h.enabled = false
        return s.speed .. ' ' .. h.depth .. ' ' .. tostring(h.enabled) .. ' ' .. tostring(h))"),
              "2.5 4 false r (Engine.Hidden)");
    EXPECT_NE(Error("local h = Engine.GameObject.Create('r'):AddHidden(); h.depth = 'deep'").find("expected integer, got string"),
              std::string::npos);
}

TEST_F(LuaBindingTest, MetamethodsRefuseWhatIsNotTheirBox) {
    // Metatables are protected, but the debug library still reaches them: every metamethod
    // checks its argument instead of trusting it.
    const char* setup = "local c = Tovela.Counter(); local p = Engine.Point(1, 2); "
                        "local mt = debug.getmetatable(c); local pmt = debug.getmetatable(p); ";
    // In a script getmetatable gives only a name, because the metatable is protected, and
    // setmetatable refuses to replace it. debug.getmetatable ignores that protection and hands out
    // the real table, which is how the cases call metamethods with a wrong first argument.
    struct Case {
        const char* code;
        const char* error;  // part of the error, or nullptr when the code must succeed
    } cases[] = {
        {"mt.__newindex({}, 'value', 1)", "Tovela.Counter.__newindex: expected an object of Tovela.Counter, got table"},
        {"mt.__newindex(p, 'value', 1)", "got Engine.Point"},
        {"mt.__newindex(nil, 'value', 1)", "got nil"},
        {"mt.__index({}, 'value')", "Tovela.Counter.__index: expected an object of Tovela.Counter, got table"},
        {"mt.__index(p, 'Add')", "got Engine.Point"},
        {"mt.__gc({})", "Tovela.Counter.__gc: expected"},
        {"mt.__tostring({})", "Tovela.Counter.__tostring: expected"},
        {"mt.__eq({}, c)", "Tovela.Counter.__eq: expected"},
        {"pmt.__add({}, 1)", "no overload of Engine.Point.__add"},
        {"debug.getmetatable(Tovela.Counter).__newindex(5, 'k', 1)", "expects a type table, got number"},
        {"debug.getmetatable(Engine).__index(5, 'Point')", "expects the namespace table, got number"},
        {"setmetatable(Tovela.Counter, {})", "cannot change a protected metatable"},
        // A box of another type given to a finalizer is left alone; one finalized by hand is dead.
        {"mt.__gc(p); assert(p.x == 1)", nullptr},
        {"mt.__gc(c); c:Add(1)", "expected an object of Tovela.Counter, got userdata"},
        // == between boxes no __eq takes is false, not an error.
        {"assert(not (p == c) and not mt.__eq(c, p) and c == c)", nullptr},
        {"assert(getmetatable(c) == 'Tovela.Counter' and getmetatable(Tovela.Counter) == 'type Tovela.Counter')", nullptr},
    };
    for (auto& k : cases) {
        auto r = env.DoString(std::string(setup) + k.code, "meta");
        if (!k.error) {
            EXPECT_TRUE(r.ok) << k.code << ": " << r.message;
        } else {
            EXPECT_FALSE(r.ok) << k.code;
            EXPECT_NE(r.message.find(k.error), std::string::npos) << k.code << ": " << r.message;
        }
    }
    // Runs the finalizers of the boxes the cases left. The one already finalized by hand gets its
    // __gc a second time here and must not free its object again.
    env.DoString("collectgarbage()");
}

TEST_F(LuaBindingTest, KeysWithANulByteNameNoMember) {
    // A key cut short at its NUL byte would read or write a different member.
    EXPECT_EQ(Run("return Engine['Point\\0x'] == nil and Engine.Point ~= nil"), "true");
    // The doubled backslash leaves the escape for Lua to decode; a NUL placed directly in this
    // literal would end the code string there.
    EXPECT_EQ(Run("local h = Engine.GameObject.Create('n'):AddHidden(); return tostring(h['depth\\0x'])"), "nil");
    EXPECT_NE(Error("local h = Engine.GameObject.Create('n'):AddHidden(); h['depth\\0x'] = 1").find("no writable member"),
              std::string::npos);
}

TEST_F(LuaBindingTest, NativeExceptionsBecomeLuaErrors) {
    struct Case {
        const char* call;
        const char* message;
    } cases[] = {
        {"c:Explode()", "native failure"},
        {"c:ExplodeOddly()", "native code failed with an unknown exception"},
        {"Tovela.Counter.Refuse()", "refused by native code"},
    };
    for (auto& k : cases) {
        // pcall shows that the failure is an ordinary Lua error; the exact comparison shows that
        // its value is the message alone, without chunk name or line.
        EXPECT_EQ(Run(std::string("local c = Tovela.Counter(); local ok, e = pcall(function() return ") + k.call +
                      " end); return tostring(ok) .. ' ' .. e"),
                  std::string("false ") + k.message);
    }
    // The state goes on as before.
    EXPECT_EQ(Run("local c = Tovela.Counter(); return c:Add(2)"), "2");
}

TEST_F(LuaBindingTest, CallbacksInBothDirections) {
    Log::Capture capture;
    // The counter holds 3 at the first Fire and 4 at the second. Reading onChange back gives a
    // function that leads to the same script closure, so calling it with 10 adds a third entry.
    EXPECT_EQ(Run(R"(
        local c = Tovela.Counter()
        local seen = {}
        c.onChange = function(v) seen[#seen + 1] = v end
        c:Add(3); c:Fire(); c:Add(1); c:Fire()
        local native = c.onChange   -- read back as a native function
        native(10)
        return table.concat(seen, ','))"),
              "3,4,10");
    // An error inside a callback is logged with chunk and line; the native caller goes on.
    EXPECT_EQ(Run("local c = Tovela.Counter(); c.onChange = function(v) error('boom ' .. v) end; c:Fire(); return 'after'"),
              "after");
    EXPECT_TRUE(LogHas(*capture, "[string \"test\"]:1: boom 0"));
}

// onChange is a std::function, so a copy can outlive the environment whose Lua function it calls.
// Such a copy has to turn into a call without effect and not reach into the closed state.
TEST_F(LuaBindingTest, CallbackIntoDisposedEnvironmentDoesNothing) {
    std::function<void(int)> kept;
    {
        LuaEnv other;
        // r is declared after other and so destroyed first: the Lua values it holds are released
        // while their state is still open.
        auto r = other.DoString("local c = Tovela.Counter(); c.onChange = function() error('must not run') end; return c", "x", true);
        ASSERT_TRUE(r.ok) << r.message;
        lua_State* L = other.L();
        // The pushed value is popped again once the callback has been copied out, which leaves the
        // stack as it was. The copy, not the counter, is what is used after the block.
        r.values[0].Push(L);
        kept = LuaBoxGet<Counter>(LuaToBox(L, -1))->onChange;
        lua_pop(L, 1);
    }
    Log::Capture capture;
    kept(1);
    EXPECT_FALSE(LogHas(*capture, "must not run"));
}

}  // namespace
