// The tweening library and the animation curves as scripts see them: curves built and read
// from Lua, a component's curve field through the reflection fallback, tweens started,
// chained and controlled from Lua.
#include <lua.hpp>

#include "platform/anim/SkeletonView.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/LuaStack.h"
#include "platform/ui/CanvasGroup.h"
#include "script/ScriptFixture.h"

using namespace Tovela;

namespace {

// The test's own component: its curve can reach Lua only through the field that Reflect names,
// since nothing here binds the class by hand.
class CurveHolder : public Engine::Behaviour {
public:
    Engine::AnimationCurve curve;
    static void Reflect(Engine::TypeBuilder<CurveHolder>& b) { b.Field("curve", &CurveHolder::curve); }
};

class TweenBindingsTest : public Tovela::Testing::StartedScriptFixture {};

}  // namespace

// The keys are handed over out of time order and come back sorted, so keys[1] in Lua is the one at
// time 0 with out tangent 2. AddKey answers a zero-based index, or -1 when a key already sits at
// that time. At 0.5 the cubic gives 5 from the values plus 0.125 * 2 from the tangent, 5.25;
// looping over two seconds brings 2.5 back to the same point. An index past the end reads as nil.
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
    // Two curves built separately compare equal, so == looks at their content and not at object
    // identity.
    EXPECT_EQ(Eval("return Engine.AnimationCurve.EaseInOut(0, 0, 1, 1) == Engine.AnimationCurve.EaseInOut(0, 0, 1, 1)"),
              "true");
}

// Reading the field hands Lua a copy: the key added to it leaves the component at 2 keys until the
// whole curve is assigned back, which makes it 3. The new key lies exactly at 0.5 with value 0, so
// evaluating there gives 0.0.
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
    // Checked from C++ too, so a value merely remembered on the Lua side could not pass.
    EXPECT_EQ(holder->curve.length(), 3);
}

// Each setter gives back the same tween, which is what lets the calls chain. An ease may be a
// plain number as well as an enum member.
TEST_F(TweenBindingsTest, ShortcutsChainSettingsAndCallBack) {
    auto* go = Engine::GameObject::Create("coin");
    LuaManager::Instance()->GetLuaEnv()->Global().Set("coin", static_cast<Engine::Object*>(go->transform()));
    Eval(R"(
        done = 0
        local t = coin:DOMove(Engine.Vector3(0, 4, 0), 0.1):SetEase(1):SetId('fly'):OnComplete(function() done = done + 1 end)
        kind = tostring(t.From ~= nil) .. ' ' .. tostring(t == t:SetDelay(0))
        Engine.ShortcutExtensions.DOScale(coin, 2, 0.1):SetEase(Engine.Ease.Linear)
    )");
    EXPECT_EQ(Eval("return kind"), "true true");
    // The fixture's clock moves 0.02 s a frame, so two frames are 0.4 of the 0.1 s tweens: y is 4
    // * 0.4 = 1.60 and the scale 1 + 0.4 = 1.40.
    for (int i = 0; i < 2; ++i) Engine::Runtime::Get().Step();
    EXPECT_EQ(Eval("return string.format('%.2f %.2f', coin.position.y, coin.localScale.x)"), "1.60 1.40");
    // Seven frames make 0.14 s, past the end: the target is reached exactly, OnComplete has run
    // once and no finished tween is still counted as active.
    for (int i = 0; i < 5; ++i) Engine::Runtime::Get().Step();
    EXPECT_EQ(Eval("return string.format('%.2f %d %d', coin.position.y, done, Engine.Tweens.TotalActiveTweens())"), "4.00 1 0");
}

// An ease can be a Lua function of elapsed time and duration, or a curve. The two halves of the
// sequence run one after the other, 0.2 s in all, with the callback between them, hence 'middle'
// before 'end'.
TEST_F(TweenBindingsTest, LuaGettersSettersSequencesAndEases) {
    Engine::Log::Capture log;
    Eval(R"(
        v, w, order = 0, 0, {}
        local seq = Engine.Tweens.Sequence()
        seq:Append(Engine.Tweens.To(function() return v end, function(x) v = x end, 10, 0.1):SetEase(Engine.Ease.Linear))
           :AppendCallback(function() order[#order + 1] = 'middle' end)
           :Append(Engine.Tweens.To(function() return w end, function(x) w = x end, 1, 0.1)
               :SetEase(function(t, d) return (t / d) ^ 2 end))
           :OnComplete(function() order[#order + 1] = 'end' end)
        local curve = Engine.AnimationCurve({Engine.Keyframe(0, 0), Engine.Keyframe(1, 1)})
        curved = 0
        Engine.Tweens.To(function() return curved end, function(x) curved = x end, 100, 0.1):SetEase(curve)
        bad = Engine.Tweens.To(function() return 0 end, function(x) error('setter broke') end, 1, 0.1):SetId(42)
    )");
    // 0.3 s, enough for the whole sequence, and many frames in which the broken setter could have
    // been called again.
    for (int i = 0; i < 15; ++i) Engine::Runtime::Get().Step();
    EXPECT_EQ(Eval("return string.format('%.1f %.1f %.1f %s', v, w, curved, table.concat(order, ','))"), "10.0 1.0 100.0 middle,end");
    EXPECT_EQ(Eval("return tostring(bad:IsActive())"), "false");
    // The id and the script's own message must stand in the same line, and only one such line may
    // appear: the failure ends the tween instead of repeating each frame.
    size_t lines = 0;
    for (auto& l : log->Lines())
        if (l.text.find("(id 42): its setter failed") != std::string::npos && l.text.find("setter broke") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u);
}

// The id 'pulse' reaches the scale tween only through SetAs, so pausing by that id hits one of the
// two. DOKill works by target and takes the paused tween along, hence 2 killed and 0 left.
TEST_F(TweenBindingsTest, CallsByIdParamsAndKillsFromScripts) {
    auto* go = Engine::GameObject::Create("panel");
    LuaManager::Instance()->GetLuaEnv()->Global().Set("panel", static_cast<Engine::Object*>(go->transform()));
    EXPECT_EQ(Eval(R"(
        local p = Engine.TweenParams():SetLoops(-1, Engine.LoopType.Yoyo):SetId('pulse'):SetEase(Engine.Ease.InOutSine)
        panel:DOScale(1.2, 0.5):SetAs(p)
        panel:DOLocalMoveX(5, 1)
        local playing = Engine.Tweens.TotalPlayingTweens()
        local paused = Engine.Tweens.Pause('pulse')
        local killed = panel:DOKill()
        return playing .. ' ' .. paused .. ' ' .. killed .. ' ' .. Engine.Tweens.TotalActiveTweens())"),
              "2 1 2 0");
    // A tween whose object goes away dies without a word.
    Engine::Log::Capture log;
    Eval("panel:DOMove(Engine.Vector3(1, 1, 1), 1)");
    Engine::Object::DestroyImmediate(go);
    for (int i = 0; i < 3; ++i) Engine::Runtime::Get().Step();
    EXPECT_EQ(Eval("return Engine.Tweens.TotalActiveTweens()"), "0");
    EXPECT_TRUE(log->Lines().empty());
    // A nil target raises a Lua error that pcall can catch.
    EXPECT_EQ(Eval("local ok, e = pcall(Engine.ShortcutExtensions.DOMove, nil, Engine.Vector3(), 1); return tostring(ok)"),
              "false");
}

TEST_F(TweenBindingsTest, CanvasGroupsFadeAndSkeletalViewsTint) {
    auto* go = Engine::GameObject::Create("panel");
    auto* group = go->AddComponent<Engine::CanvasGroup>();
    auto* view = Engine::GameObject::Create("rig")->AddComponent<Engine::SkeletonView>();
    auto env = LuaManager::Instance()->GetLuaEnv()->Global();
    env.Set("group", static_cast<Engine::Object*>(group));
    env.Set("view", static_cast<Engine::Object*>(view));
    Eval(R"(
        group:DOFade(0, 0.1):SetEase(Engine.Ease.Linear)
        Engine.ShortcutExtensions.DOColor(view, Engine.Color(0.5, 0.5, 0.5, 1), 0.1):SetEase(Engine.Ease.Linear)
    )");
    // Ten frames are 0.2 s, twice the duration, so both tweens have ended and the color can be
    // compared exactly.
    for (int i = 0; i < 10; ++i) Engine::Runtime::Get().Step();
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_EQ(view->color, Engine::Color(0.5f, 0.5f, 0.5f, 1));
}

// Covers a plain function, one wrapped by StopMotion, and one on a shortcut tween. The healthy
// tween shows that a neighbour's error does not stop it; at 0.2 s of its 1 s it must still be
// active.
TEST_F(TweenBindingsTest, ACustomEaseThatRaisesIsLoggedOnceAndEndsItsTween) {
    Engine::Log::Capture log;
    Eval(R"(
        direct = Engine.Tweens.To(function() return 0 end, function(x) end, 1, 1)
            :SetEase(function(t, d) error('ease broke') end):SetId(43)
        stepped = Engine.Tweens.To(function() return 0 end, function(x) end, 1, 1)
            :SetEase(Engine.EaseFactory.StopMotion(5, function(t, d) error('motion broke') end)):SetId(44)
        fine = Engine.Tweens.To(function() return 0 end, function(x) end, 1, 1):SetEase(function(t, d) return t / d end)
        moved = Engine.GameObject.Create('Coin').transform:DOMove(Engine.Vector3(0, 5, 0), 1)
            :SetEase(function(t, d) error('move broke') end)
    )");
    for (int i = 0; i < 10; ++i) Engine::Runtime::Get().Step();
    EXPECT_EQ(Eval("return tostring(direct:IsActive()) .. ' ' .. tostring(stepped:IsActive()) .. ' ' .. tostring(fine:IsActive())"),
              "false false true");
    EXPECT_EQ(Eval("return tostring(moved:IsActive())"), "false");
    // Tweens with an id are named by it in the log; the move has none and is named by its object.
    for (auto [text, id] : {std::pair{"ease broke", "(id 43): its custom ease failed"}, std::pair{"motion broke", "(id 44): its custom ease failed"},
                            std::pair{"move broke", "on \"Coin\": its custom ease failed"}}) {
        // `lines` counts every mention of the error and `named` those that also identify the tween
        // and report the kill. Both must be 1, so the error is not logged a second time in another
        // form.
        size_t lines = 0, named = 0;
        for (auto& l : log->Lines()) {
            if (l.text.find(text) == std::string::npos) continue;
            ++lines;
            if (l.text.find(id) != std::string::npos && l.text.find("the tween is killed") != std::string::npos) ++named;
        }
        EXPECT_EQ(lines, 1u) << text;
        EXPECT_EQ(named, 1u) << text;
    }
}
