// The board widgets as a game team meets them: a Plinko board template read from JSON with the
// component types named in it, built and played from Lua; the glue of the blink and the ripple;
// the wheel and the other widgets through the reflection fallback.
#include <lua.hpp>

#include <memory>
#include <string>

#include "BoardsFixture.h"
#include "platform/bundle/TemplateReader.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/LuaEnv.h"
#include "platform/lua/LuaStack.h"

using namespace Engine;

namespace Tovela {
namespace {

// A 6-line board as a content build stores it: the creator with its peg area, node template and
// launcher wired by reference; the node's waypoints, flash and the bonus peg's looks; a ball.
const char* kBoard = R"({"format": 1, "root": {
  "name": "Plinko", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [1200, 800]}},
  "components": [
    {"type": "PlinkoCreator", "fields": {"LineCount": 6, "ItemParent": {"ref": "pegs"}, "template": {"ref": "node"},
       "ballCreator": {"ref": "launcher"}}},
    {"type": "Tovela.PlinkonBallCreator", "id": "launcher", "fields": {"plinkoBall": {"ref": "ball"}, "moveSpeed": 900}}],
  "children": [
    {"name": "Pegs", "transform": {"id": "pegs", "type": "RectTransform", "fields": {"sizeDelta": [1200, 800]}}},
    {"name": "Node", "active": false,
     "components": [
       {"type": "PlinkoNode", "id": "node", "fields": {"leftLines": [{"ref": "l0"}, {"ref": "l1"}],
          "rightLines": [{"ref": "r0"}, {"ref": "r1"}], "bink": {"ref": "flash"}}},
       {"type": "PlinkoSpecialNode", "fields": {"normal": {"ref": "normal"}, "special": {"ref": "special"}}}],
     "children": [
       {"name": "L0", "id": "l0", "transform": {"localPosition": [0, 10, 0]}},
       {"name": "L1", "id": "l1", "transform": {"localPosition": [-100, -90, 0]}},
       {"name": "R0", "id": "r0", "transform": {"localPosition": [0, 10, 0]}},
       {"name": "R1", "id": "r1", "transform": {"localPosition": [100, -90, 0]}},
       {"name": "Flash", "components": [{"type": "PlayBlink", "id": "flash", "fields": {"blinkCount": 1}}]},
       {"name": "Normal", "id": "normal"},
       {"name": "Special", "id": "special", "active": false}]},
    {"name": "Ball", "active": false, "components": [{"type": "PlinkoBall", "id": "ball"}]}]}})";

using BoardScriptTest = Test::ScriptedWidgetsTest<Test::BoardsTest>;

TEST_F(BoardScriptTest, EveryBoardWidgetIsCreatableByName) {
    // The last two entries are qualified spellings, one with a dot and one with colons, and must
    // resolve like the bare names.
    for (const char* name : {"PlinkoCreator", "PlinkoNode", "PlinkoSpecialNode", "PlinkoBall", "PlinkonBallCreator",
                             "LuckyWheel", "BallController", "BallMovement", "ItemHeap", "RippleEffect", "ClickEmit",
                             "PlayBlink", "EffectLayer", "Tovela.PlayBlink", "Tovela::PlinkoCreator"}) {
        const TypeInfo* info = TypeRegistry::Find(name);
        ASSERT_TRUE(info) << name;
        ASSERT_TRUE(info->create) << name;
        // Looking up the type of a freshly created object must lead back to the same entry, so a
        // qualified name can't have an entry of its own.
        EXPECT_EQ(TypeRegistry::FindFor(*info->create()), info) << name;
    }
}

TEST_F(BoardScriptTest, AScriptBuildsATemplatedBoardAndDropsBallsWithTheServersOutcomes) {
    ASSERT_TRUE(LoadBoard(kBoard, "plinko.prefab.json"));
    EXPECT_EQ(Eval(R"(
        local creator = board:GetComponent('PlinkoCreator')
        creator:Create()
        creator.specailNode:ShowSpecial()
        local launcher = creator.ballCreator
        log = {}
        local function note(what) return function(id) log[#log + 1] = what .. id end end
        local path = Tovela.PlinkoLineDataCreator.GetLineData(6, 3, true)
        launcher:RunBall(8, creator, false, 3, true, note('h'), note('B'), note('done'))
        launcher:RunBall(6, creator, false, 6, false, nil, nil, note('done'))
        return table.concat({creator.ItemParent.childCount, creator:GetFirstNode().name, creator.special.name,
            tostring(creator.specailNode.special.activeSelf), #path, #launcher.balls, launcher.ballId,
            tostring(launcher:IsAllBallIdle())}, ' ')
    )"),
              "21 1_1 5_3 true 6 2 2 false");
    // Polls once a frame for at most 7200 frames, two minutes of game time, and fails if a ball is
    // still moving then.
    ASSERT_TRUE(FramesUntil([&] { return Eval("return tostring(board:GetComponent('PlinkonBallCreator'):IsAllBallIdle())") == "true"; }));
    // The first ball touched four pegs, the bonus peg, one more, and landed; the second ball had
    // no touch callbacks.
    EXPECT_EQ(Eval("return table.concat(log, ' ')"), "h1 h1 h1 h1 B1 h1 done1 done2");
    // Adding 0.5 and flooring rounds to a whole number, which prints as 0 and not 0.0. The balls
    // were sent to slots 3 and 6 of a 6-line board: by the fixture's formula x = 0 gives (0 + 6) /
    // 2 = 3 and x = 600 gives (6 + 6) / 2 = 6.
    EXPECT_EQ(Eval(R"(
        local b = board:GetComponent('PlinkonBallCreator').balls
        return math.floor(b[1].transform.localPosition.x + 0.5) .. ' ' .. math.floor(b[2].transform.localPosition.x + 0.5)
    )"),
              "0 600");
}

TEST_F(BoardScriptTest, TheBlinkAndTheRippleHaveGlueAndTheWheelTheReflectionFallback) {
    auto* camera = GameObject::Create("Main Camera");
    // Each Eval is a chunk of its own, so the camera is a global for the later chunks to find.
    env->Global().Set("camera", camera);
    // The numbers 0.125 and 0.25 are exact in binary, so they print unchanged after passing
    // through float fields. The blink sits on the camera object, so its hiding shows in the
    // camera's own scale.
    EXPECT_EQ(Eval(R"(
        local blink = camera:AddComponent('PlayBlink')
        blink.blinkCount = 1
        blink.timeInterval = 0.125
        blink.endShow = false
        blink:Play()
        local ripple = camera:AddComponent('RippleEffect')
        ripple.waveSpeed = 4
        ripple.c = camera:AddComponent('Camera')
        ripple:SetSeaLevel(0.25)
        return table.concat({blink.blinkCount, blink.timeInterval, tostring(blink.endShow), ripple.seaLevel,
            ripple.waveform:Evaluate(0.05), tostring(Tovela.RippleEffect.Instance == ripple)}, ' ')
    )"),
              "1 0.125 false 0.25 1.0 true");
    // Twelve frames are 0.2 s, past the first hide at about 1/60 + 0.125 = 0.142 s. They also give
    // the ripple the first frame it needs before Emit has a droplet to use.
    Frames(12);
    EXPECT_EQ(Eval(R"(
        Tovela.RippleEffect.Instance:Emit(0.5, 0.5)
        return camera.transform.localScale.x
    )"),
              "0.0");

    // The expected end angle is the asked -90 less the 720 handed to Init: two whole turns more,
    // so the resting direction is the same. The counter rested is a global, because the callback
    // runs in later frames and the next chunk reads it.
    EXPECT_EQ(Eval(R"(
        local wheel = camera:AddComponent('LuckyWheel')
        wheel.node = camera.transform
        wheel:Init(720, 0, 0.2, 0.5)
        rested = 0
        wheel:SwitchStart(-90, function() rested = rested + 1 end)
        return wheel.EndAngle .. ' ' .. wheel._state
    )"),
              "-810.0 1");
    Frames(60 * 10);
    // The local wheel of the last chunk is gone, so the component is fetched again. A count of 1
    // shows that the callback ran once and was not repeated during the remaining frames.
    EXPECT_EQ(Eval(R"(
        local wheel = camera:GetComponent('LuckyWheel')
        return rested .. ' ' .. wheel._state .. ' ' .. math.floor(wheel:GetCurClockwiseAngle() - 0.5)
    )"),
              "1 4 -90");
}

}  // namespace
}  // namespace Tovela
