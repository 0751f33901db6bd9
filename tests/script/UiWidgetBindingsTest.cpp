// The recycling views, fed by Lua item providers, and the editing widgets from scripts.
#include <lua.hpp>

#include "platform/engine/Runtime.h"
#include "platform/ui/Input.h"
#include "script/ScriptFixture.h"

using namespace Tovela;

namespace {

class UiWidgetBindingsTest : public Tovela::Testing::StartedScriptFixture {};

}  // namespace

// Rows 100 high in a view 400 high, with no cache margin, give 4 shown items out of 1000. Jumping
// to 500 asks the provider for 4 more, so it has been called 8 times and not once per index. The
// item found there carries 500 * 10 = 5000, proof that it was filled for its new index. No frame
// is stepped: the list is up to date as soon as each call returns.
TEST_F(UiWidgetBindingsTest, AListViewFedByALuaProvider) {
    EXPECT_EQ(Eval(R"(
        local canvas = Engine.GameObject.Create('Canvas')
        canvas:AddComponent('RectTransform')
        canvas:AddComponent('Canvas')
        local view = Engine.GameObject.Create('view', canvas.transform)
        view:AddComponent('RectTransform').sizeDelta = Engine.Vector2(400, 400)
        local scroll = view:AddComponent('ScrollRect')
        local content = Engine.GameObject.Create('content', view.transform)
        scroll.content = content:AddComponent('RectTransform')
        local row = Engine.GameObject.Create('row', view.transform)
        row:AddComponent('RectTransform').sizeDelta = Engine.Vector2(400, 100)
        row:SetActive(false)
        local list = view:AddComponent('RecycleListView')
        list.itemPrefabs = {row}
        list.cacheMargin = 0
        local calls = 0
        list:InitListView(1000, function(v, index)
            calls = calls + 1
            local item = v:NewListViewItem('row')
            item.UserIntData1 = index * 10
            return item
        end)
        local atTop = list.ShownItemCount
        list:MovePanelToItemIndex(500)
        local item = list:GetShownItemByItemIndex(500)
        return string.format('%d %d %d %d %d', atTop, list.ShownItemCount, item.UserIntData1, item.ItemIndex, calls)
    )"),
              "4 4 5000 500 8");
}

// The limit of 4 is set before the text, so '12345' is cut to '1234', and ending the edit passes
// that same text to the listener. The script never sets isOn: joining the group is enough to leave
// just one toggle on, here the one that joined last.
TEST_F(UiWidgetBindingsTest, EditingWidgetsFromLua) {
    EXPECT_EQ(Eval(R"(
        local go = Engine.GameObject.Create('field')
        go:AddComponent('RectTransform')
        local field = go:AddComponent('InputField')
        field.contentType = Engine.ContentType.IntegerNumber
        local ended = ''
        field.onEndEdit:AddListener(function(s) ended = s end)
        field.characterLimit = 4
        field.text = '12345'
        field:ActivateInputField()
        field:DeactivateInputField()
        local group = go:AddComponent('ToggleGroup')
        local a = Engine.GameObject.Create('a'):AddComponent('Toggle')
        local b = Engine.GameObject.Create('b'):AddComponent('Toggle')
        a.group = group
        b.group = group
        return string.format('%s %s %s %s', field.text, ended, tostring(a.isOn), tostring(b.isOn))
    )"),
              "1234 1234 false true");
}
