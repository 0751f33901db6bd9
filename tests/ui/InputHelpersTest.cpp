// The input helpers driven by injected touches through the real event system.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTestScene.h"
#include "ui/BtnLongPress.h"
#include "ui/ButtonClickPoint.h"
#include "ui/EventTriggerUtil.h"
#include "ui/RichLinkProcess.h"
#include "ui/ToggleUtil.h"
#include "ui/UIDragComponent.h"
#include "ui/UIDragHandler.h"
#include "ui/UIList.h"

using namespace Engine;
using Tovela::BtnLongPress;

namespace {

// Builds its scene on one overlay canvas and drives it with touches in screen pixels. The recorder
// members serve the long-press tests; the other tests collect what they see in locals.
class InputHelpersTest : public Tovela::Test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas_ = OverlayCanvas();
    }

    // A button with a long press, recording its events with the time they fired.
    BtnLongPress* LongPressButton(bool interactable = true) {
        Image* img = Box(canvas_, "btn", {100, 100, 200, 100});
        auto* button = img->gameObject()->AddComponent<Button>();
        button->interactable = interactable;
        auto* lp = img->gameObject()->AddComponent<BtnLongPress>();
        lp->onPress.Add([this] { Record("press"); });
        lp->onClick.Add([this] { Record("click"); });
        lp->onClickUp.Add([this] { Record("up"); });
        return lp;
    }
    // Adds to both lists together, so events_[i] and times_[i] describe the same event, with the
    // time counted from the last Press.
    void Record(const std::string& what) {
        events_.push_back(what);
        times_.push_back(Time::time() - pressedAt_);
    }
    // The clock is read after the touch has been delivered, so times count from the moment the
    // button saw the press.
    void Press(Vector2 p) {
        Touch(TouchPhase::Began, p);
        pressedAt_ = Time::time();
    }
    // Holds the finger still for about `seconds`.
    void Hold(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }

    Canvas* canvas_ = nullptr;
    std::vector<std::string> events_;
    std::vector<float> times_;
    float pressedAt_ = 0;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(InputHelpersTest, LongPressAgainstClick) {
    struct Case {
        const char* name;
        float hold;
        Events events;
    };
    // The button spans x 100 to 300 and y 100 to 200, so the touch at (200, 150) hits its centre.
    // onPress fires about 1.1 s after the press, which is why a hold of 1.05 s (63 frames) still
    // ends as a click.
    const Case cases[] = {
        {"short", 0.5f, {"up", "click"}},
        {"long", 2.0f, {"press", "up"}},  // the click that ends it is swallowed
        // Past the long-press time but released before onPress fired: still a click.
        {"just over the time", 1.05f, {"up", "click"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty engine. SetUp must follow the reset to make a new canvas,
        // and the lists are cleared by hand because they belong to the fixture and survive the
        // reset.
        Runtime::Get().Reset();
        SetUp();
        events_.clear();
        times_.clear();
        LongPressButton();
        Frames(1);
        Press({200, 150});
        Hold(c.hold);
        Touch(TouchPhase::Ended, {200, 150});
        EXPECT_EQ(events_, c.events);
        if (c.events[0] == "press") {
            // The first entry is the press itself, as the case expects it ahead of the release.
            EXPECT_NEAR(times_[0], 1.1f, 0.05f);
        }
    }
}

TEST_F(InputHelpersTest, SlidingOffCancelsThePressWithoutSwallowingTheNextClick) {
    LongPressButton();
    Frames(1);
    Press({200, 150});
    // (600, 600) lies outside the button, so the 2 s hold there does not count as a long press.
    // The release is still reported to the button where the touch began.
    Touch(TouchPhase::Moved, {600, 600});
    Hold(2);
    Touch(TouchPhase::Ended, {600, 600});
    EXPECT_EQ(events_, (Events{"up"}));
    // A long press swallows the click that ends it; the cancelled one must leave no such mark
    // behind, so this tap gives both its release and its click.
    Tap({200, 150});
    EXPECT_EQ(events_, (Events{"up", "up", "click"}));
}

TEST_F(InputHelpersTest, ADisabledButtonCountsNoPressAndNoClick) {
    LongPressButton(false);
    Frames(1);
    Press({200, 150});
    Hold(2);
    Touch(TouchPhase::Ended, {200, 150});
    Tap({200, 150});
    // Releases are reported even when the button is not interactable, one for the long hold and
    // one for the tap. Code listening to onClickUp cannot take it as a sign that the button was
    // enabled.
    EXPECT_EQ(events_, (Events{"up", "up"}));
}

TEST_F(InputHelpersTest, DraggingMovesThePanelByThePointerDelta) {
    Image* panel = Box(canvas_, "panel", {100, 100, 200, 200});
    panel->gameObject()->AddComponent<UIDragComponent>();
    auto* handler = panel->gameObject()->AddComponent<Tovela::UIDragHandler>();
    Events seen;
    Vector2 dragged;
    handler->OnPointerDownAction = [&](PointerEventData) { seen.push_back("down"); };
    handler->OnBeginDragAction = [&](PointerEventData) { seen.push_back("begin"); };
    handler->OnDragAction = [&](PointerEventData e) {
        seen.push_back("drag");
        dragged += e.delta;
    };
    handler->OnPointerUpAction = [&](PointerEventData) { seen.push_back("up"); };
    handler->OnPointerClickAction = [&](PointerEventData) { seen.push_back("click"); };
    handler->OnEndDragAction = [&](PointerEventData) { seen.push_back("end"); };
    Frames(1);
    EXPECT_EQ(handler->GetID(), panel->gameObject()->GetInstanceID());
    const Vector2 start = panel->rectTransform()->anchoredPosition();
    Touch(TouchPhase::Began, {150, 150});
    Touch(TouchPhase::Moved, {180, 140});
    Touch(TouchPhase::Moved, {230, 175});
    Touch(TouchPhase::Ended, {230, 175});
    // The two moves are (30, -10) and (50, 35), together (80, 25). The panel follows the full sum,
    // so the first move, which also begins the drag, is not lost.
    EXPECT_EQ(panel->rectTransform()->anchoredPosition(), start + Vector2(80, 25));
    EXPECT_EQ(dragged, Vector2(80, 25));
    // The release and the click come before the end of the drag. A drag let go over the same panel
    // still counts as a click, so a handler that uses both has to tell them apart itself.
    EXPECT_EQ(seen, (Events{"down", "begin", "drag", "drag", "up", "click", "end"}));
    EXPECT_EQ(Tovela::UIDragHandler::Sub({5, 5, 5}, {1, 2, 3}), Vector3(4, 3, 2));
}

TEST_F(InputHelpersTest, AnEventTriggerReportsDownUpAndExitAsNumbers) {
    Image* img = Box(canvas_, "area", {0, 0, 300, 300});
    auto* trigger = img->gameObject()->AddComponent<EventTrigger>();
    auto* util = img->gameObject()->AddComponent<Tovela::EventTriggerUtil>();
    util->eventTrigger = trigger;
    std::vector<int> codes;
    util->onEvent = [&](int c) { codes.push_back(c); };
    // The helper adds its three entries to the trigger during this frame, so eventTrigger has to
    // be assigned before it.
    Frames(1);
    ASSERT_EQ(trigger->triggers.size(), 3u);
    Tap({100, 100});
    // One tap gives down as 1, up as 2 and exit as 3; a lifted finger also leaves the area.
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3}));
    // The entries outlive the helper harmlessly.
    Object::Destroy(util);
    // Destruction takes effect with the frame, so the second tap comes when the helper is gone.
    // The codes staying at three shows that its entries no longer call out.
    Frames(1);
    Tap({100, 100});
    EXPECT_EQ(codes.size(), 3u);
}

TEST_F(InputHelpersTest, AToggleShowsAndHidesItsGroups) {
    Image* img = Box(canvas_, "toggle", {0, 0, 100, 100});
    auto* toggle = img->gameObject()->AddComponent<Toggle>();
    toggle->SetIsOnWithoutNotify(true);
    auto* shown = GameObject::Create("shown");
    auto* hidden = GameObject::Create("hidden");
    // Both groups start opposite to what a toggle that is on asks for, so the checks after the
    // first frame prove that the helper applies the initial state without waiting for a change.
    shown->SetActive(false);
    auto* util = GameObject::Create("util")->AddComponent<ToggleUtil>();
    util->toggle = toggle;
    util->isOnShow = {shown};
    util->isOnHide = {hidden};
    Frames(1);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
    Tap({50, 50});
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
    Object::Destroy(util->gameObject());
    Frames(1);
    // The tap left the toggle off with the hidden group visible. A helper still listening would
    // hide that group again now.
    toggle->SetIsOn(true);  // no helper left to call
    EXPECT_TRUE(hidden->activeSelf());
}

TEST_F(InputHelpersTest, AListReadsNoneAtTheEndAndRefusesNegativeIndices) {
    auto* list = GameObject::Create("list")->AddComponent<UIList>();
    list->Add(GameObject::Create("a")->transform());
    list->Add(GameObject::Create("b")->transform());
    EXPECT_EQ(list->GetLength(), 2);
    EXPECT_EQ(list->GetItem(1)->name(), "b");
    EXPECT_EQ(list->GetItem(2), nullptr);
    // An index equal to the length is ignored when removing and reads as null when getting, while
    // a negative one throws in both.
    list->RemoveAt(2);
    EXPECT_EQ(list->GetLength(), 2);
    list->RemoveAt(0);
    EXPECT_EQ(list->GetItem(0)->name(), "b");
    EXPECT_THROW(list->GetItem(-1), std::out_of_range);
    EXPECT_THROW(list->RemoveAt(-1), std::out_of_range);
}

TEST_F(InputHelpersTest, AClickReportsWhereThePressBegan) {
    Image* img = Box(canvas_, "btn", {100, 100, 200, 200});
    auto* point = img->gameObject()->AddComponent<Tovela::ButtonClickPoint>();
    Vector2 screen;
    Vector3 world;
    point->OnPointClick = [&](Vector2 p) { screen = p; };
    point->OnPointClickWordlPosition = [&](Vector3 p) { world = p; };
    Frames(1);
    Touch(TouchPhase::Began, {120, 130});
    Touch(TouchPhase::Moved, {125, 131});  // under the drag threshold: still a click
    Touch(TouchPhase::Ended, {125, 131});
    // The press point is reported, not the release at (125, 131). On the overlay canvas world
    // units match screen pixels, so the world position has the same x and y.
    EXPECT_EQ(screen, Vector2(120, 130));
    EXPECT_NEAR(world.x, 120, 1e-3f);
    EXPECT_NEAR(world.y, 130, 1e-3f);
}

TEST_F(InputHelpersTest, ClicksOnRichTextLinksReportTheLink) {
    auto* rt = RectTransform::Create("label", canvas_->transform());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    // With anchors and pivot in the lower left corner, the label spans x 100 to 500 and y 100 to
    // 200, so the taps below can be given as offsets from x = 100.
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({400, 100});
    rt->SetAnchoredPosition({100, 100});
    auto* label = rt->gameObject()->AddComponent<RichLabel>();
    // The id may be written with or without quotes and is reported without them. At 12 pixels a
    // character, "Hello" covers offsets 0 to 60, "World" 72 to 132, and the plain text starts at
    // 132, so the taps at 20, 80 and 150 fall in one each.
    label->SetText("<link=a>Hello</link> <link=\"b\">World</link> plain");
    auto* links = rt->gameObject()->AddComponent<RichLinkProcess>();
    std::vector<std::pair<std::string, std::string>> clicked;
    links->clickCallBack = [&](std::string id, std::string text) { clicked.emplace_back(id, text); };
    Frames(1);
    // 24-pixel text, half an em a character, on the top line of the label (y 176 .. 200).
    Tap({100 + 20, 190});   // in "Hello"
    Tap({100 + 80, 190});   // in "World"
    Tap({100 + 150, 190});  // in " plain": no link
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked[0], std::make_pair(std::string("a"), std::string("Hello")));
    EXPECT_EQ(clicked[1], std::make_pair(std::string("b"), std::string("World")));
}
