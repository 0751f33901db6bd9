// The animation, particle, renderer and material types as scripts use them: what the game
// scripts and the layer helpers call, driven from Lua on the stepped clock.
#include <lua.hpp>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/anim/SkeletonView.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/lua/LuaStack.h"
#include "script/ScriptFixture.h"

using namespace Tovela;

namespace {

// Runs Lua chunks against the engine bindings and compares the one string each chunk formats, so
// property reads, writes and method calls are checked together in plain text. C++ builds what
// scripts do not make here, a clip with its controller and a skeleton from JSON, and hands the
// game object over as a Lua global through Set; the chunks then find components by name. Time
// moves only when a test calls Frames or a chunk simulates, so results that depend on elapsed time
// can be worked out by hand.
class AnimBindingsTest : public Tovela::Testing::StartedScriptFixture {
protected:
    void Set(const char* name, Engine::Object* o) { LuaManager::Instance()->GetLuaEnv()->Global().Set(name, o); }
};

}  // namespace

// Alpha8 keeps one channel, so the ramp is read back through its alpha: pixel 2 was given 2/3 and
// prints as 0.667. The drop vector is written by property id and read by name, which shows that
// both address the same slot; shaderKeywords comes back as a Lua table, with its first keyword at
// index 1.
TEST_F(AnimBindingsTest, TexturesMaterialsAndShadersFromLua) {
    EXPECT_EQ(Eval(R"(
        local tex = Engine.Texture2D(4, 1, Engine.TextureFormat.Alpha8, false)
        tex.wrapMode = Engine.TextureWrapMode.Clamp
        tex.filterMode = Engine.FilterMode.Bilinear
        for i = 0, 3 do tex:SetPixel(i, 0, Engine.Color(i / 3, i / 3, i / 3, i / 3)) end
        tex:Apply()
        local m = Engine.Material(Engine.Shader.Find('Tovela/Ripple'))
        m.hideFlags = Engine.HideFlags.DontSave
        m:SetTexture('_GradTex', tex)
        local drop = Engine.Shader.PropertyToID('_Drop1')
        m:SetVector(drop, Engine.Vector4(0.5, 0.25, 1, 0))
        m:EnableKeyword('RIPPLE_REFLECT')
        local v = m:GetVector('_Drop1')
        return string.format('%.3f %s %.2f %s %s %d', m:GetTexture('_GradTex'):GetPixel(2, 0).a, tostring(m:HasProperty('_GradTex')),
            v.y, tostring(m:IsKeywordEnabled('RIPPLE_REFLECT')), m.shaderKeywords[1], m.hideFlags)
    )"),
              "0.667 true 0.25 true RIPPLE_REFLECT 52");
}

TEST_F(AnimBindingsTest, AnimatorAndParticleSystemsFromLua) {
    auto clip = Engine::AnimationClip::Create();
    clip->SetName("show");
    // The curve's last key at 1 s gives the clip its length, the 1.00 that the state info reports
    // below.
    clip->SetCurve("", "Transform", "localScale.x", Engine::AnimationCurve::Linear(0, 0, 1, 1));
    // The last argument resolves clip names; this one answers every name with the same clip, which
    // is enough because only the show state has one.
    auto ctl = Engine::RuntimeAnimatorController::FromJson(R"({"format": 1, "parameters": [{"name": "win", "type": "trigger"}],
        "layers": [{"name": "Base", "states": [{"name": "idle"}, {"name": "show", "clip": "show"}],
                    "transitions": [{"from": "idle", "to": "show", "conditions": [{"parameter": "win"}]}]}]})",
                                                           "c", [&](const std::string&) { return clip; });
    ASSERT_TRUE(ctl.ok()) << ctl.error();
    auto* go = Engine::GameObject::Create("Piece");
    go->AddComponent<Engine::Animator>()->SetRuntimeAnimatorController(ctl.value());
    Set("piece", go);
    // No frame has run since SetTrigger, so the trigger still reads true; it is the next frame
    // that acts on it.
    EXPECT_EQ(Eval(R"(
        local a = piece:GetComponent('Animator')
        a:SetTrigger('win')
        return tostring(a:GetBool('win'))
    )"),
              "true");
    // One frame is enough to take the idle to show transition, since its only condition is the
    // trigger and it states no duration.
    Frames(1);
    // The state is read before Play to prove that the trigger, not Play, reached show. Play then
    // jumps to half of the clip, and as no frame runs before the read, normalizedTime is exactly
    // 0.50.
    EXPECT_EQ(Eval(R"(
        local a = piece:GetComponent('Animator')
        local before = a:GetCurrentAnimatorStateInfo(0):IsName('show')
        a:Play('show', 0, 0.5)
        local info = a:GetCurrentAnimatorStateInfo(0)
        return string.format('%s %.2f %.2f %s %s', tostring(before), info.normalizedTime, info.length, tostring(info.loop),
            tostring(a:IsInTransition(0)))
    )"),
              "true 0.50 1.00 false false");

    // Components made by name, as templates and scripts make them.
    EXPECT_EQ(Eval(R"(
        local fx = Engine.GameObject.Create('Fx')
        local ps = fx:AddComponent('ParticleSystem')
        ps.main.startLifetime = Engine.ParticleRange(1, 2)
        ps.main.loop = false
        ps.randomSeed = 5
        ps:Stop(true, Engine.ParticleSystemStopBehavior.StopEmittingAndClear)
        local stopped = ps.isStopped
        ps.renderer.sortingOrder = 12
        ps.time = 0
        ps:Play(true)
        ps:Simulate(0.5, true, true)
        local range = ps.main.startLifetime
        return string.format('%s %s %s %d %.0f/%.0f %d', tostring(stopped), tostring(ps.isPaused), tostring(ps.main.loop),
            fx:GetComponent('Renderer').sortingOrder, range.min, range.max, ps.particleCount)
    )"),
              "true true false 12 1/2 5");
}

TEST_F(AnimBindingsTest, SkeletalViewTracksAndCallbacksFromLua) {
    auto data = Engine::SkeletonData::FromJson(R"({"format": 1, "bones": [{"name": "root"}],
        "events": [{"name": "boom"}],
        "animations": [{"name": "win", "duration": 0.5, "events": [{"time": 0.25, "name": "boom", "string": "x"}]},
                       {"name": "idle", "duration": 1}]})",
                                               "s", nullptr);
    ASSERT_TRUE(data.ok()) << data.error();
    auto* go = Engine::GameObject::Create("Symbol");
    go->AddComponent<Engine::SkeletonView>()->SetSkeletonData(data.value());
    Set("symbol", go);
    // The log table is a global on purpose, since a later chunk reads it. Lua's for includes its
    // upper bound, so with two animations the loop fills tracks 0, 1 and 2. AddAnimation queues
    // idle behind win, leaving win as the track returned and reported here.
    EXPECT_EQ(Eval(R"(
        local view = symbol:GetComponent('SkeletonView')
        log = {}
        -- A reel's pause: empty animations on tracks 0 up to the animation count, then play on 1.
        for t = 0, view.animationCount do view:SetEmptyAnimation(t, 0) end
        local track = view:SetAnimation(1, 'win', false)
        track.onComplete = function(t) log[#log + 1] = 'complete ' .. t.animationName end
        track.onEvent = function(t, e) log[#log + 1] = e.name .. ':' .. e.stringValue end
        view:AddCompleteListener(function(t) log[#log + 1] = 'any ' .. t.trackIndex end)
        view:AddAnimation(1, 'idle', true, 0)
        view.meshRenderer.sortingOrder = 3
        view.alpha = 0.5
        return string.format('%d %s %.1f %d', view.animationCount, track.animationName, view.color.a, view.meshRenderer.sortingOrder)
    )"),
              "2 win 0.5 3");
    // By 0.8 s win has passed its event at 0.25 s and ended at 0.5 s, and idle has run for about
    // 0.3 s of its 1 s, too short to add a completion of its own.
    Frames(40);  // 0.8 s on the 1/50 clock
    // The order matters: the event comes first, then the track's own callback, then the listener
    // on the whole view.
    EXPECT_EQ(Eval("return table.concat(log, ', ') .. ' / ' .. symbol:GetComponent('SkeletonView'):GetCurrent(1).animationName"),
              "boom:x, complete win, any 1 / idle");
}
