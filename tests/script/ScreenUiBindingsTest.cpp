// The screen and UI helpers and the new value types as scripts use them.
#include <lua.hpp>

#include "platform/engine/DeviceScreen.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "script/ScriptFixture.h"

using namespace Tovela;

namespace {

class ScreenUiBindingsTest : public Tovela::Testing::ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        WriteLuaBundle("start", {{"Start/Lua/GameMain", "GameMain = {Start = function() end}"}});
        LuaManager::Instance()->StartGame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Runtime::Get().Step();
    }
};

}  // namespace

TEST_F(ScreenUiBindingsTest, TheAdapterAndAPanelFromLua) {
    Engine::DeviceScreen::Use(*Engine::DeviceScreen::Find("phone-20x9-notch"), Engine::ScreenOrientation::Portrait);
    EXPECT_EQ(Eval(R"(
        Tovela.ScreenAdapter.Init()
        local go = Engine.GameObject.Create('panel')
        go:SetActive(false)
        local rt = go:AddComponent('RectTransform')
        local p = go:AddComponent('SafeAreaRect')
        p.order = 3
        go:SetActive(true)
        p.ClipUnSafeArea = true
        local show = Tovela.ScreenAdapter.ShowArea
        return string.format('%s %.2f %.2f %s %d', tostring(Tovela.ScreenAdapter.IsLandscape()), show.x,
            p.rectTransform.anchorMin.x, tostring(p.ClipUnSafeArea), Engine.Screen.width)
    )"),
              "true 0.04 0.04 true 2400");
}

TEST_F(ScreenUiBindingsTest, HelpersTakeScriptCallbacks) {
    EXPECT_EQ(Eval(R"(
        local go = Engine.GameObject.Create('piece')
        local seen = {}
        local relay = go:AddComponent('AnimatorEvent')
        relay.OnEvent = function(name) seen[#seen + 1] = name end
        relay:Event('spin')
        local lp = go:AddComponent('BtnLongPress')
        lp.onClick:AddListener(function() seen[#seen + 1] = 'click' end)
        lp.onClick:Invoke()
        local list = go:AddComponent('UIList')
        list:Add(go.transform)
        local ok, err = pcall(function() return list:GetItem(-1) end)
        seen[#seen + 1] = tostring(list:GetItem(1))
        seen[#seen + 1] = tostring(ok)
        local view = go:AddComponent('ABaseLoopView')
        view.ControlSelfSize = true
        view.padding = Engine.Rect(10, 10, 0, 0)
        view.childSize = Engine.Vector2(0, 100)
        go:AddComponent('RectTransform')
        view:CalculateSize(5)
        local size = go:GetComponent('RectTransform').rect.size
        seen[#seen + 1] = string.format('%d,%d', size.x, size.y)
        seen[#seen + 1] = tostring(view:GetLastDisplayIndex())
        return table.concat(seen, ' ') .. ' | ' .. (err:find('out of range') and 'range' or err)
    )"),
              "spin click nil false 20,520 -1 | range");
}

TEST_F(ScreenUiBindingsTest, BoundsRaysOffsetsAndSystemInfo) {
    EXPECT_EQ(Eval(R"(
        local b = Engine.Bounds(Engine.Vector3(0, 0, 10), Engine.Vector3(2, 2, 2))
        local hit, d = b:IntersectRay(Engine.Ray(Engine.Vector3(0, 0, 0), Engine.Vector3(0, 0, 5)))
        local o = Engine.RectOffset(1, 2, 3, 4)
        local r = o:Add(Engine.Rect(10, 10, 100, 100))
        local same = Engine.Ray2D(Engine.Vector2(0, 0), Engine.Vector2(2, 0)) == Engine.Ray2D(Engine.Vector2(0, 0), Engine.Vector2(1, 0))
        return string.format('%s %.1f %d %.0f %s %d %s', tostring(hit), d, o.vertical, r.height, tostring(same),
            #Engine.SystemInfo.deviceUniqueIdentifier, tostring(Engine.SystemInfo.processorCount > 0))
    )"),
              "true 9.0 7 107 true 32 true");
}
