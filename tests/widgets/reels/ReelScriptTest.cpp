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

class ReelScriptTest : public Test::WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        env = std::make_unique<LuaEnv>();
    }
    void TearDown() override {
        env.reset();
        WidgetsTest::TearDown();
    }
    std::string Eval(const std::string& code) {
        auto r = env->DoString(code, "eval", true);
        if (!r.ok) return "<error> " + r.message;
        if (r.values.empty()) return "<nothing>";
        lua_State* L = env->L();
        r.values[0].Push(L);
        std::string s = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return s;
    }
    GameObject* LoadBoard() {
        std::string error;
        trees = TemplateReader::Read(kBoard, "board.prefab.json", nullptr, &error);
        EXPECT_EQ(trees.size(), 1u) << error;
        if (trees.empty()) return nullptr;
        GameObject* board = Object::Instantiate(trees[0].get());
        env->Global().Set("board", board);
        return board;
    }
    std::unique_ptr<LuaEnv> env;
    std::vector<std::shared_ptr<GameObject>> trees;
};

TEST_F(ReelScriptTest, ABoardTemplateNamesTheWidgetTypesAndScriptsBuildItsGridAtRunTime) {
    ASSERT_TRUE(LoadBoard());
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
            tostring(cell.commonSlotSymblId == cell:GetId()), cell.reelIndex, reel.curveConfig.name}, ' ')
    )"),
              "Icon Win Glow nil nil 1 icon true 2 1.25 nil true 2 Board(Clone)");
}

TEST_F(ReelScriptTest, ScriptsEditReelsAndCellsAndANegativeIndexRaisesAnErrorNamingTheReel) {
    ASSERT_TRUE(LoadBoard());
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
    const std::string error = Eval(R"(
        local reel = board.transform:Find('Reels/Reel_2').gameObject:GetComponent('CommonSlotSymbolList')
        return reel:GetItem(-1)
    )");
    EXPECT_NE(error.find("<error> "), std::string::npos) << error;
    EXPECT_NE(error.find("CommonSlotSymbolList 'Reel_2': GetItem(-1): the index is out of range (the reel holds 4)"),
              std::string::npos)
        << error;
}

TEST_F(ReelScriptTest, TheOtherWidgetsAreReachedThroughTheReflectionFallback) {
    auto* coin = GameObject::Create("Coin");
    env->Global().Set("coin", coin);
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
    Frames(40);
    EXPECT_EQ(Eval("return landed .. ' ' .. coin.transform.position.x"), "1 6.0");

    auto* reel = GameObject::Create("ReelA");
    env->Global().Set("reelObject", reel);
    const std::string error = Eval(R"(
        local reel = reelObject:AddComponent('SlotReelConfig')
        reel.reelMgr = reelObject:AddComponent('SlotReelMgr')
        return reel:Init()
    )");
    EXPECT_NE(error.find("SlotReelConfig 'ReelA': Init needs at least 1 symbol(s) and the reel holds 0: out of range"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace Tovela
