// The screen and UI helpers and the new value types as scripts use them.
#include <lua.hpp>

#include <fstream>

#include "platform/bundle/Resources.h"
#include "platform/engine/Application.h"
#include "platform/engine/DeviceScreen.h"
#include "platform/lua/LuaStack.h"
#include "platform/media/SpriteAtlas.h"
#include "support/TestPictures.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "script/ScriptFixture.h"

using namespace Tovela;

namespace {

class ScreenUiBindingsTest : public Tovela::Testing::StartedScriptFixture {};

}  // namespace

TEST_F(ScreenUiBindingsTest, TheAdapterAndAPanelFromLua) {
    // The device is set to portrait before any script runs. The script then calls
    // ScreenAdapter.Init and expects landscape with a width of 2400, so the turn has to come from
    // the script's side.
    Engine::DeviceScreen::Use(*Engine::DeviceScreen::Find("phone-20x9-notch"), Engine::ScreenOrientation::Portrait);
    // The panel stays inactive while its components are added, so order is already 3 when the
    // panel is first enabled. ClipUnSafeArea is set afterwards, on the live panel, and has to read
    // back as true. The two 0.04 values tie the parts together: the left edge of the adapter's
    // ShowArea must turn up again as the panel's anchorMin.x.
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
    // Each helper adds its result to seen, so the expected string also checks the order of the
    // calls. The list holds one item and counts from 0: index 1 is past its end and gives nil,
    // while -1 raises an error. For the loop view, childSize.x is 0, so the width of 20 is padding
    // alone, and the height is 5 * 100 + 20 = 520. The RectTransform is added after the view but
    // before CalculateSize, because the size is read from its rect.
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
    // The box is centred at z = 10 with size 2, so its near face lies at z = 9. The distance 9.0
    // shows that the ray's direction is normalized, since counting in steps of the raw (0, 0, 5)
    // would give 1.8. For the same reason the two Ray2D values compare equal. The offset's
    // vertical part is 3 + 4 = 7, which grows the height from 100 to 107. The device identifier
    // differs between machines, so its length is checked and not its text.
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

TEST_F(ScreenUiBindingsTest, AtlasSpritesAndPackageResourcesByName) {
    auto page = Engine::Texture2D::Create(16, 8);
    // Both sprites are cut from one page, which lets the script check that gem.texture and
    // atlas.texture are the same object.
    auto atlas = Engine::SpriteAtlas::Create(page, {{"coin", Engine::Rect(0, 0, 4, 4)}, {"gem", Engine::Rect(8, 0, 8, 8)}});
    lua_State* L = LuaManager::Instance()->GetLuaEnv()->L();
    // Lua is handed a bare pointer here, and the local atlas handle stays in scope until the
    // script below has run.
    Engine::LuaPushPointer(L, atlas.get());
    lua_setglobal(L, "atlas");
    Engine::Application::SetStreamingAssetsPath((root / "package").string());
    std::filesystem::create_directories(root / "package/Resources/ui");
    // The picture is 4 wide, unlike the 16 of the atlas page, so the width read in the script
    // tells which texture the loaded sprite uses.
    auto png = Tovela::Test::MakePng(4, 2, 0, 255, 0);
    std::ofstream(root / "package/Resources/ui/coin.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // The resource is named relative to the Resources folder and without its extension. The two
    // failures differ: the unknown type name 'Spirte' raises an error, which pcall catches, while
    // the path that climbs out with '..' returns nil.
    EXPECT_EQ(Eval(R"(
        local gem = atlas:GetSprite('gem')
        local picture = Engine.Resources.Load('ui/coin', 'Sprite')
        local ok, err = pcall(Engine.Resources.Load, 'ui/coin', 'Spirte')
        return string.format('%d %d %s %s %s %d %s %s', atlas.spriteCount, gem.rect.width, tostring(atlas:GetSprite('none')),
            tostring(atlas:CanBindTo(gem)), gem.texture == atlas.texture and 'shared' or 'apart', picture.texture.width,
            tostring(Engine.Resources.Load('../secret')), err:find('not a type') and 'refused' or err)
    )"),
              "2 8 nil true shared 4 nil refused");
}
