// The tweening library and the animation curves as scripts see them: curves built and read
// from Lua, a component's curve field through the reflection fallback, tweens started,
// chained and controlled from Lua.
#include <lua.hpp>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/LuaStack.h"
#include "script/ScriptFixture.h"

using namespace Tovela;

namespace {

class CurveHolder : public Engine::Behaviour {
public:
    Engine::AnimationCurve curve;
    static void Reflect(Engine::TypeBuilder<CurveHolder>& b) { b.Field("curve", &CurveHolder::curve); }
};

class TweenBindingsTest : public Tovela::Testing::ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        WriteLuaBundle("start", {{"Start/Lua/GameMain", "GameMain = {Start = function() end}"}});
        LuaManager::Instance()->StartGame();
    }
};

}  // namespace

TEST_F(TweenBindingsTest, CurvesAreBuiltEditedAndEvaluatedFromLua) {
    EXPECT_EQ(Eval(R"(
        local c = Engine.AnimationCurve({Engine.Keyframe(1, 10), Engine.Keyframe(0, 0, 0, 2)})
        local added = c:AddKey(2, 0)
        local refused = c:AddKey(Engine.Keyframe(1, 5))
        c.postWrapMode = Engine.WrapMode.Loop
        local keys = c.keys
        return string.format('%d %d %d %s %.4f %.4f %s', c.length, added, refused, tostring(keys[1].outTangent),
            c:Evaluate(0.5), c:Evaluate(2.5), tostring(c:GetKey(7)))
    )"),
              "3 2 -1 2.0 5.2500 5.2500 nil");
    EXPECT_EQ(Eval("return string.format('%.2f', Engine.AnimationCurve.Linear(0, 0, 2, 1):Evaluate(1))"), "0.50");
    EXPECT_EQ(Eval("return Engine.AnimationCurve.EaseInOut(0, 0, 1, 1) == Engine.AnimationCurve.EaseInOut(0, 0, 1, 1)"),
              "true");
}

TEST_F(TweenBindingsTest, ComponentCurveFieldIsACopyAssignedBack) {
    auto* go = Engine::GameObject::Create("reel");
    auto* holder = go->AddComponent<CurveHolder>();
    holder->curve = Engine::AnimationCurve::Linear(0, 0, 1, 100);
    LuaManager::Instance()->GetLuaEnv()->Global().Set("holder", static_cast<Engine::Object*>(holder));
    EXPECT_EQ(Eval(R"(
        local c = holder.curve
        c:AddKey(0.5, 0)
        local before = holder.curve.length
        holder.curve = c
        return before .. ' ' .. holder.curve.length .. ' ' .. holder.curve:Evaluate(0.5))"),
              "2 3 0.0");
    EXPECT_EQ(holder->curve.length(), 3);
}
