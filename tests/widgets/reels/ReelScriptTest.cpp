// The reels and fly tools as a game team meets them: a board template read from JSON with the
// component types named in it, its grid built from Lua at run time, the glue members of reels
// and cells, the reflective members of the other widgets, and errors raised into Lua.
#include <lua.hpp>

#include <memory>
#include <string>

#include "WidgetsFixture.h"
#include "platform/bundle/TemplateReader.h"
#include "platform/engine/Object.h"
#include "platform/lua/LuaEnv.h"
#include "platform/lua/LuaStack.h"

using namespace Engine;

namespace Tovela {
namespace {

// A board as a content build stores it: the creator with its templates and the reel parent
// wired by reference, the curve configuration with two named curves, and a cell whose named
// parts are flat lists of name and reference.
const char* kBoard = R"({"format": 1, "root": {
  "name": "Board", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [720, 400]}},
  "components": [
    {"type": "SlotCommonCreator", "fields": {"reelTemplate": {"ref": "reel"}, "symbolTemplate": {"ref": "cell"},
       "ReelParent": {"ref": "reels"}, "reelCount": 3, "reelItemCount": 4, "showTimeLength": 0.5,
       "showCurve": {"keys": [[0, 0], [1, 1]]}}},
    {"type": "Tovela.CommonSlotReelCurveConfig", "fields": {"curveConfig": [
       "spin", {"keys": [[0, 0], [1, 1]]}, "stop", {"keys": [[0, 0], [0.5, 1.25], [1, 1]]}]}}],
  "children": [
    {"name": "Reels", "transform": {"id": "reels", "type": "RectTransform", "fields": {"sizeDelta": [720, 400]}}},
    {"name": "ReelTemplate", "active": false,
     "transform": {"type": "RectTransform", "fields": {"sizeDelta": [120, 400]}},
     "components": [{"type": "CommonSlotSymbolList", "id": "reel"}]},
    {"name": "SymbolTemplate", "active": false,
     "transform": {"type": "RectTransform", "fields": {"sizeDelta": [120, 80]}},
     "components": [{"type": "CommonSlotSymbol", "id": "cell", "fields": {
        "imagesConfig": ["icon", {"ref": "icon"}], "txtsConfig": ["win", {"ref": "win"}],
        "sceneObjectsConfig": ["glow", {"ref": "glow"}]}}],
     "children": [
       {"name": "Icon", "components": [{"type": "Image", "id": "icon"}]},
       {"name": "Win", "components": [{"type": "RichLabel", "id": "win"}]},
       {"name": "Glow", "id": "glow"}]}]}})";

// Adds this file's board to the scripted fixture. The Lua chunks find the loaded board under the
// global name board, and Eval returns their result as text.
class ReelScriptTest : public Test::ScriptedWidgetsTest<Test::WidgetsTest> {
protected:
    // The base must be named here, because this declaration hides its LoadBoard with two
    // arguments.
    GameObject* LoadBoard() { return ScriptedWidgetsTest::LoadBoard(kBoard, "board.prefab.json"); }
};

// Follows the template from JSON to a built grid. The interval 0.04 is not in the JSON, so it
// shows that unset fields keep their defaults, while 0.5 for showTimeLength shows that a written
// one replaces them.
TEST_F(ReelScriptTest, ABoardTemplateNamesTheWidgetTypesAndScriptsBuildItsGridAtRunTime) {
    ASSERT_TRUE(LoadBoard());
    // Child and item indexes count from 0, the out table from 1. Reels stand 120 apart, the width
    // of the reel template, and cells 80 apart, so item 3 is at 3 * 80 = 240. Item 4 equals the
    // count and answers nil. Integers print as 3 and floats as 120.0.
    EXPECT_EQ(Eval(R"(
        local creator = board:GetComponent('SlotCommonCreator')
        creator:Create()
        local reels = board.transform:Find('Reels')
        local out = {reels.childCount, creator.showTimeLength, string.format('%.2f', creator.reelTimeInterval), creator.showCurve:Evaluate(0.5)}
        for i = 0, reels.childCount - 1 do
            local reel = reels:GetChild(i)
            out[#out + 1] = reel.name .. '@' .. reel.localPosition.x
        end
        local reel = reels:GetChild(1).gameObject:GetComponent('CommonSlotSymbolList')
        local top = reel:GetItem(3)
        out[#out + 1] = top.name .. '@' .. top.transform.localPosition.y
        out[#out + 1] = tostring(reel:GetItem(4))
        out[#out + 1] = reel:GetLength()
        return table.concat(out, ' ')
    )"),
              "3 0.5 0.04 0.5 Reel_1@0.0 Reel_2@120.0 Reel_3@240.0 Symbol_4@240.0 nil 4");

    // The cells registered their parts; the reels find the board's curves on their first frame.
    Frames(1);
    // GetItem counts from 0, but imagesConfig arrives as a Lua table, so its first entry is
    // config[1]. The stop curve has a key at 0.5 with value 1.25, which is the figure printed.
    // SetReelIndex(2) has to show both through the getter and through the field, and next() on the
    // empty dictionary gives nil.
    EXPECT_EQ(Eval(R"(
        local reel = board.transform:Find('Reels/Reel_3').gameObject:GetComponent('CommonSlotSymbolList')
        local cell = reel:GetItem(0)
        local config = cell.imagesConfig
        cell:SetReelIndex(2)
        return table.concat({cell:GetImage('icon').name, cell:GetTxt('win').name, cell:GetTransform('glow').name,
            tostring(cell:GetImage('nope')), tostring(cell:GetTextOld('win')), #config, config[1].iconName,
            tostring(cell:GetId() == cell.gameObject:GetInstanceID()), cell:GetReelIndex(),
            string.format('%.2f', reel:GetCurve('stop'):Evaluate(0.5)), tostring(reel:GetCurve('none')),
            -- fields beyond the glue, through the reflection fallback
            tostring(cell.commonSlotSymblId == cell:GetId()), cell.reelIndex, reel.curveConfig.name,
            cell.imageDict.icon.name, cell.sceneObjectDict.glow.name, cell.txtDict.win.name,
            tostring(next(cell.textOldDict))}, ' ')
    )"),
              "Icon Win Glow nil nil 1 icon true 2 1.25 nil true 2 Board(Clone) Icon Glow Win nil");
}

// Every widget type is named in content (the program's own as "Tovela.<Type>" too), starts with
// the defaults of its table whether read from a template or added by a script, and scripts
// read each of its fields through the glue or the reflection fallback.
TEST_F(ReelScriptTest, EveryWidgetIsCreatableByNameAndStartsWithItsDefaults) {
    // These 18 types must match the keys of the defaults table in the script: each key is looked
    // up as a child of this name, with the Tovela prefix unless it begins with Do.
    const char* kTypes[] = {"Tovela.SlotCommonCreator", "Tovela.ZeusReelCreator", "Tovela.CommonSlotSymbolList",
                            "Tovela.CommonSlotSymbol", "Tovela.CommonSlotReelCurveConfig", "Tovela.ZeusReel",
                            "Tovela.ZeusSymbol", "Tovela.SkelecionGraphicUtil", "Tovela.SlotReelMgr",
                            "Tovela.SlotReelConfig", "Tovela.Symbol", "Tovela.SlotRespinConfig", "Tovela.FlyTool",
                            "Tovela.FlyToolAnimationCurve", "Tovela.FlyCurveTool", "Tovela.BezierFly", "DoTest", "DoFly"};
    std::string doc = R"({"format": 1, "root": {"name": "Widgets", "children": [)";
    // Adds one child per type, named after its component. Comparing with kTypes[0] spots the first
    // entry, which gets no comma before it, so the list stays valid JSON.
    for (const char* type : kTypes)
        doc += std::string(type == kTypes[0] ? "" : ", ") + R"({"name": ")" + type + R"(", "components": [{"type": ")" +
               type + R"("}]})";
    doc += "]}}";
    std::string error;
    // The result goes into a fixture member, so the template is still there when the object is
    // instantiated from it below.
    trees = TemplateReader::Read(doc, "widgets.prefab.json", nullptr, &error);
    // Stops here on a failed read, since the next statement takes trees[0].
    ASSERT_EQ(trees.size(), 1u) << error;
    env->Global().Set("loaded", Object::Instantiate(trees[0].get()));

    // Numbers as written; 'nil' for references; '#n' for lists; 'keys n' for curves.
    EXPECT_EQ(Eval(R"(
        local timing = {reelCount = 6, reelItemCount = 5, reelWidth = 0, ReelParent = 'nil', symbolTemplate = 'nil',
            reelTemplate = 'nil', reelTimeInterval = 0.04, reelDisappearTimeInterval = 0.04, waitDisappearReelTime = 1,
            waitFastDisappearReelTime = 1, showSymbolTimeInterval = 0.05, disappearSymbolTimeInterval = 0.04,
            showTimeLength = 0.75, showCurve = 'keys 0', disappearTimeLength = 0.75, disappearCurve = 'keys 0',
            showFastTimeLength = 0.75, showwFastCurve = 'keys 0', disappearFastTimeLength = 0.75,
            disappearFastCurve = 'keys 0', waitForBoomEffect = 0.4, showBoomEffectTimeLength = 0.5,
            reelStopWaitShowPaytable = 1.2}
        local common = {creator = 'nil', StableToClearTime = 1, ClearToFiLLTime = 1, afterClearSameSymbolInTime = 1,
            afterClearSameSymbolInCurve = 'keys 0', freespinFinishToResultPanel = 1}
        for k, v in pairs(timing) do common[k] = v end
        local curves = {startCurve = 'keys 0', loopCurve = 'keys 0', endCurve = 'keys 0'}
        local defaults = {
            SlotCommonCreator = common,
            ZeusReelCreator = timing,
            CommonSlotSymbolList = {list = '#0', curveConfig = 'nil'},
            CommonSlotSymbol = {reelIndex = 0, imagesConfig = '#0', sceneObjectsConfig = '#0', txtsConfig = '#0',
                textsOldConfig = '#0', imageDict = '#0', sceneObjectDict = '#0', txtDict = '#0', textOldDict = '#0'},
            CommonSlotReelCurveConfig = {curveConfig = '#0', dict = '#0'},
            ZeusReel = {creator = 'nil', list = '#0'},
            ZeusSymbol = {creator = 'nil', index = -1, symbolId = 0, tool = 'nil', rigParent = 'nil', rig = 'nil',
                icon = 'nil'},
            SkelecionGraphicUtil = {skelecionGraphic = 'nil', times = 'nil', flyTool = 'nil'},
            SlotReelMgr = {reelCount = 0, reelWidth = 0, symbolHeight = 0, symbolWidth = 0, playDelay = 0,
                startCurve = 'keys 0', loopCurve = 'keys 0', wild3Curve = 'keys 0', startSpeed = 0, loopSpeed = 0,
                endSpeed = 0, isStop = 'false'},
            SlotReelConfig = {reelMgr = 'nil', symbls = '#0', symbolHeight = 0, symbolWidth = 0, startSpeed = 0,
                loopSpeed = 0, endSpeed = 0, startCurve = 'keys 0', loopCurve = 'keys 0', endCurve = 'keys 0',
                wild3Curve = 'keys 0', index = 0},
            Symbol = {skelecionGraphic = 'nil', rect = 'nil', symbolMultpl = 1, icon = 'nil', bg = 'nil',
                symbolId = "''", child = 'nil'},
            SlotRespinConfig = curves,
            FlyTool = {ease = 22, tween = 'nil'},
            FlyToolAnimationCurve = {curve = 'keys 0', tween = 'nil'},
            FlyCurveTool = {Curve = 'keys 0', tween = 'nil'},
            BezierFly = {ease = 0, tween = 'nil'},
            DoTest = {flyItem = 'nil', start = 'nil', target = 'nil', time = 0},
            DoFly = {dotest = '#0'},
        }
        local function show(v)
            if v == nil then return 'nil' end
            local t = type(v)
            if t == 'number' then return string.format('%.2f', v) end
            if t == 'boolean' then return tostring(v) end
            if t == 'string' then return "'" .. v .. "'" end
            if t == 'table' then return '#' .. #v end
            return 'keys ' .. v.length
        end
        local wrong, checked = {}, 0
        for _, where in ipairs({'loaded', 'added'}) do
            for type, fields in pairs(defaults) do
                local c
                if where == 'loaded' then
                    c = loaded.transform:Find((type:find('^Do') and '' or 'Tovela.') .. type).gameObject:GetComponent(type)
                else
                    -- an object of its own, so that a lookup on creation finds nothing
                    c = Engine.GameObject.Create(type):AddComponent(type)
                end
                for field, want in pairs(fields) do
                    want = (_G.type(want) == 'number') and show(want) or want
                    local got = show(c[field])
                    checked = checked + 1
                    if got ~= want then wrong[#wrong + 1] = where .. ' ' .. type .. '.' .. field .. ' = ' .. got end
                end
            end
        end
        table.sort(wrong)
        return checked .. ' checked; wrong: ' .. table.concat(wrong, ', ')
    )"),
              "248 checked; wrong: ");
}

// Covers list edits from Lua, the assignment of whole lists, and a failed call that surfaces as a
// Lua error.
TEST_F(ReelScriptTest, ScriptsEditReelsAndCellsAndANegativeIndexRaisesAnErrorNamingTheReel) {
    ASSERT_TRUE(LoadBoard());
    // The reel starts as Symbol_1 to Symbol_4. Moving the first to the end gives 2, 3, 4, 1, so
    // the Lua table has Symbol_1 at 4 and Symbol_4 at 3. Assigning those two leaves a reel of
    // length 2 whose item 1 is Symbol_4.
    EXPECT_EQ(Eval(R"(
        board:GetComponent('SlotCommonCreator'):Create()
        local reel = board.transform:Find('Reels/Reel_1').gameObject:GetComponent('CommonSlotSymbolList')
        local first = reel:GetItem(0)
        reel:RemoveAt(0)
        reel:Add(first)
        local cells = reel.list
        reel.list = {cells[4], cells[3]}
        local entry = Tovela.SymbolIconTemplate()
        entry.iconName = 'frame'
        first.imagesConfig = {entry}
        return table.concat({reel:GetLength(), reel:GetItem(1).name, first.imagesConfig[1].iconName}, ' ')
    )"),
              "2 Symbol_4 frame");
    // Uses Reel_2 because Reel_1 was cut down above; this one still holds the four cells the
    // message reports.
    const std::string error = Eval(R"(
        local reel = board.transform:Find('Reels/Reel_2').gameObject:GetComponent('CommonSlotSymbolList')
        return reel:GetItem(-1)
    )");
    // Eval reports a raised error as text with this marker. The message is searched for rather
    // than compared whole, so text around it does not matter.
    EXPECT_NE(error.find("<error> "), std::string::npos) << error;
    EXPECT_NE(error.find("CommonSlotSymbolList 'Reel_2': GetItem(-1): the index is out of range (the reel holds 4)"),
              std::string::npos)
        << error;
}

TEST_F(ReelScriptTest, TheOtherWidgetsAreReachedThroughTheReflectionFallback) {
    auto* coin = GameObject::Create("Coin");
    env->Global().Set("coin", coin);
    // landed is a global on purpose: a later chunk reads it after the frames have run. The second
    // flight is killed at once, leaving the coin to the first one, and takes its ease as a plain
    // number with no callback. Bezier_2ref returns its output argument as a value; at 0.5 the
    // point is ((2*2 + 4)/4, (2*4)/4) = (2, 2).
    EXPECT_EQ(Eval(R"(
        local fly = coin:AddComponent('FlyTool')
        fly.ease = Engine.Ease.Linear
        landed = 0
        fly:FlyPos(Engine.Vector3(0, 0, 0), Engine.Vector3(6, 0, 0), 0.5, function() landed = landed + 1 end)
        local t = Tovela.FlyToolStatic.FlyLocalPos(coin.transform, Engine.Vector3(0, 0, 0), Engine.Vector3(0, 0, 0), 9, 1)
        t:Kill()
        local b = Tovela.BezierMath.Bezier_2ref(Engine.Vector3(0, 0, 0), Engine.Vector3(2, 4, 0), Engine.Vector3(4, 0, 0), 0.5)
        return table.concat({tostring(fly.tween:IsActive()), tostring(t:IsActive()), b.x, b.y}, ' ')
    )"),
              "true false 2.0 2.0");
    // The flight of 0.5 s needs 30 frames; the Lua callback runs during these.
    Frames(40);
    EXPECT_EQ(Eval("return landed .. ' ' .. coin.transform.position.x"), "1 6.0");

    auto* reel = GameObject::Create("ReelA");
    env->Global().Set("reelObject", reel);
    // reelMgr is filled in first, because Init without it fails with a different message. What
    // remains wrong is the empty cell list.
    const std::string error = Eval(R"(
        local reel = reelObject:AddComponent('SlotReelConfig')
        reel.reelMgr = reelObject:AddComponent('SlotReelMgr')
        return reel:Init()
    )");
    // The error status returned by Init in C++ reaches the script as a raised error that still
    // names the object.
    EXPECT_NE(error.find("SlotReelConfig 'ReelA': Init needs at least 1 symbol(s) and the reel holds 0: out of range"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace Tovela
