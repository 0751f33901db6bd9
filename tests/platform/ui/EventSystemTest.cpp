/*
 * Feeds touches and mouse input into the event system and checks which objects hear about it and
 * in what order. Handlers on different objects append to one shared log, so a test can compare the
 * whole sequence, and an extra event fails it just as a missing one does. Tests that walk a table
 * reset the runtime and build a new scene for each row. Boxes are placed relative to their parent,
 * while touches and taps use screen positions.
 */
#include "platform/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/UiTestScene.h"

using namespace Engine;

namespace {

using Events = std::vector<std::string>;
// Entries are plain strings, so they stay readable after the object that wrote them is destroyed.
Events g_log;

// Records every pointer event it receives as "<object>:<event>".
class Recorder : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
public:
    // Optional hook for a test that needs to act in the middle of a press.
    std::function<void(Recorder*)> onDown;
    void OnPointerEnter(PointerEventData&) override { Log("enter"); }
    void OnPointerExit(PointerEventData&) override { Log("exit"); }
    void OnPointerDown(PointerEventData&) override {
        Log("down");
        // Runs after the log entry and as the last step: the callback may destroy this object, so
        // no member is used after it.
        if (onDown) onDown(this);
    }
    void OnPointerUp(PointerEventData&) override { Log("up"); }
    void OnPointerClick(PointerEventData&) override { Log("click"); }

private:
    void Log(const char* what) { g_log.push_back(gameObject()->name() + ":" + what); }
};

// Implements both sides of a drag, so the same class serves as the dragged item and as the place
// it is dropped on. It handles no press or click, which leaves those to a Recorder on the same
// object or elsewhere.
class Dragger : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IDropHandler {
public:
    std::vector<Vector2> deltas;
    void OnBeginDrag(PointerEventData&) override { g_log.push_back(gameObject()->name() + ":begin"); }
    void OnDrag(PointerEventData& e) override {
        g_log.push_back(gameObject()->name() + ":drag");
        // Kept apart from the log, so the order of events and the distances can be compared
        // separately.
        deltas.push_back(e.delta);
    }
    void OnEndDrag(PointerEventData&) override { g_log.push_back(gameObject()->name() + ":end"); }
    void OnDrop(PointerEventData&) override { g_log.push_back(gameObject()->name() + ":drop"); }
};

class EventSystemTest : public Tovela::Test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The log outlives the fixture, so entries from the test before would otherwise remain.
        g_log.clear();
    }

public:
    // Public because the build functions of the press table call it through an EventSystemTest
    // reference, and a class derived from the fixture may not reach protected members that way.
    // The Recorder handles presses and clicks, so a target takes them itself and does not pass
    // them to its parent.
    Recorder* Target(Component* parent, const std::string& name, Rect r) {
        return Box(parent, name, r)->gameObject()->AddComponent<Recorder>();
    }
    // The object that took the press at this point.
    std::string PressedAt(Vector2 p) {
        g_log.clear();
        Tap(p);
        // The first entry ending in ":down" decides. "child:down" has 10 characters; cutting the
        // last 5 leaves "child". The size check skips an entry with no name before the colon.
        for (auto& e : g_log)
            if (e.size() > 5 && e.compare(e.size() - 5, 5, ":down") == 0) return e.substr(0, e.size() - 5);
        return "";
    }
};

}  // namespace

TEST_F(EventSystemTest, PressGoesToTheTopMostTarget) {
    struct Case {
        const char* what;
        // A function and not data, because the rows differ in hierarchy and components, not just
        // in numbers.
        std::function<void(EventSystemTest&)> build;
        std::string expected;  // "" when nothing takes the press
    };
    // Spans 100 to 300 on both axes, so it contains the press at (150, 150).
    const Rect area{100, 100, 200, 200};
    const std::vector<Case> cases = {
        {"later sibling over earlier",
         [&](EventSystemTest& t) {
             Canvas* c = t.OverlayCanvas();
             t.Target(c, "first", area);
             t.Target(c, "second", area);
         },
         "second"},
        {"child over parent",
         [&](EventSystemTest& t) {
             Canvas* c = t.OverlayCanvas();
             Recorder* parent = t.Target(c, "parent", area);
             // Placed relative to the parent, so it covers the parent's whole area and both are
             // candidates for the press.
             t.Target(parent, "child", {0, 0, 200, 200});
             // Moves the parent among its own siblings only; the child still lies above it.
             parent->transform()->SetAsLastSibling();
         },
         "child"},
        {"higher canvas order over later sibling canvas",
         [&](EventSystemTest& t) {
             // Created first, so creation order alone would favour the other canvas; only the
             // order 5 over 1 makes this one win.
             Canvas* high = t.OverlayCanvas("high", 5);
             Canvas* low = t.OverlayCanvas("low", 1);
             t.Target(high, "onHigh", area);
             t.Target(low, "onLow", area);
         },
         "onHigh"},
        {"same canvas order: the later canvas",
         [&](EventSystemTest& t) {
             Canvas* a = t.OverlayCanvas("a", 0);
             Canvas* b = t.OverlayCanvas("b", 0);
             // The targets are added in the opposite order to their canvases, so the result shows
             // that the canvas decides and not the age of the target.
             t.Target(b, "onB", area);
             t.Target(a, "onA", area);
         },
         "onB"},
        {"nested canvas overriding the order wins over later siblings",
         [&](EventSystemTest& t) {
             Canvas* c = t.OverlayCanvas();
             Recorder* pop = t.Target(c, "popup", area);
             auto* nested = pop->gameObject()->AddComponent<Canvas>();
             nested->overrideSorting = true;
             nested->sortingOrder = 10;
             // The nested canvas needs a raycaster of its own to be hit at all, as the next row
             // shows.
             pop->gameObject()->AddComponent<GraphicRaycaster>();
             t.Target(c, "later", area);
         },
         "popup"},
        {"nested canvas without its own raycaster takes no pointer",
         [&](EventSystemTest& t) {
             Canvas* c = t.OverlayCanvas();
             t.Target(c, "below", area);
             Recorder* fx = t.Target(c, "effect", area);
             // The new canvas takes the effect's image away from the outer canvas, whose raycaster
             // then no longer finds it.
             fx->gameObject()->AddComponent<Canvas>();
         },
         "below"},
        {"not a raycast target lets the press through",
         [&](EventSystemTest& t) {
             Canvas* c = t.OverlayCanvas();
             t.Target(c, "below", area);
             // The Recorder on the label could still take a press; only the image is left out of
             // the hit test.
             t.Target(c, "label", area)->GetComponent<Image>()->raycastTarget = false;
         },
         "below"},
        {"inactive object lets the press through",
         [&](EventSystemTest& t) {
             Canvas* c = t.OverlayCanvas();
             t.Target(c, "below", area);
             t.Target(c, "hidden", area)->gameObject()->SetActive(false);
         },
         "below"},
        {"canvas without a raycaster is not hit",
         [&](EventSystemTest& t) {
             Canvas* c = t.OverlayCanvas();
             Object::DestroyImmediate(c->GetComponent<GraphicRaycaster>());
             t.Target(c, "deaf", area);
         },
         ""},
        {"outside every rect",
         [&](EventSystemTest& t) {
             Canvas* c = t.OverlayCanvas();
             t.Target(c, "elsewhere", {400, 400, 10, 10});
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the scene and the held input of the row before. The fixture's event system belongs
        // to the old runtime, so a new one is created and events_ is pointed at it before the
        // scene is built.
        Runtime::Get().Reset();
        Input::ResetInputState();
        events_ = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        c.build(*this);
        EXPECT_EQ(PressedAt({150, 150}), c.expected);
    }
}

TEST_F(EventSystemTest, TapSendsEnterDownUpClickExitInOrder) {
    Canvas* c = OverlayCanvas();
    Target(c, "btn", {100, 100, 200, 200});
    Touch(TouchPhase::Began, {150, 150});
    EXPECT_TRUE(events_->IsPointerOverGameObject(0));
    // The release is at another point but still inside the button, so the click is sent.
    Touch(TouchPhase::Ended, {160, 160});
    EXPECT_EQ(g_log, (Events{"btn:enter", "btn:down", "btn:up", "btn:click", "btn:exit"}));
    // A lifted finger no longer hovers over anything, which is why the exit comes last in the log.
    EXPECT_FALSE(events_->IsPointerOverGameObject(0));
}

TEST_F(EventSystemTest, ClickNeedsTheReleaseOnThePressedTarget) {
    struct Case {
        const char* what;
        std::vector<Vector2> path;  // press at the first point, move through, release at the last
        Events expected;
    };
    // Target a spans x 100 to 300 and b spans 400 to 600. The release goes to the pressed a even
    // when the finger is over b, which hears only the hover. Leaving does not give up the press:
    // coming back to a before the release still clicks.
    const std::vector<Case> cases = {
        {"released on another target", {{150, 150}, {450, 150}},
         {"a:enter", "a:down", "a:exit", "b:enter", "a:up", "b:exit"}},
        {"released on empty space", {{150, 150}, {150, 600}}, {"a:enter", "a:down", "a:exit", "a:up"}},
        {"left and came back", {{150, 150}, {450, 150}, {160, 160}},
         {"a:enter", "a:down", "a:exit", "b:enter", "b:exit", "a:enter", "a:up", "a:click", "a:exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime::Get().Reset();
        Input::ResetInputState();
        events_ = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        Canvas* canvas = OverlayCanvas();
        Target(canvas, "a", {100, 100, 200, 200});
        Target(canvas, "b", {400, 100, 200, 200});
        // SetUp cleared the log only once for the whole table.
        g_log.clear();
        Touch(TouchPhase::Began, c.path.front());
        // The last point is also reached by a move, so hover changes are logged before the
        // release.
        for (size_t i = 1; i < c.path.size(); ++i) Touch(TouchPhase::Moved, c.path[i]);
        Touch(TouchPhase::Ended, c.path.back());
        EXPECT_EQ(g_log, c.expected);
    }
}

TEST_F(EventSystemTest, PressBubblesToTheNearestHandler) {
    Canvas* c = OverlayCanvas();
    Image* buttonImage = Box(c, "button", {100, 100, 300, 100});
    auto* button = buttonImage->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    Box(buttonImage, "icon", {10, 10, 50, 50});  // covers part of the button, has no handler
    // Hits the icon, which spans 110 to 160 on both axes and passes the press up to the button.
    // The second tap is beside the icon and hits the button directly.
    Tap({120, 120});
    Tap({300, 150});
    EXPECT_EQ(clicks, 2);

    button->interactable = false;
    Tap({120, 120});
    EXPECT_EQ(clicks, 2);
    // Restored first, so the next tap is stopped by the disabled component alone.
    button->interactable = true;
    button->SetEnabled(false);
    Tap({120, 120});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, DragStartsPastTheThresholdAndEndsOnRelease) {
    Canvas* c = OverlayCanvas();
    // The item carries both classes: the Recorder takes the press and the Dragger the drag.
    Recorder* item = Target(c, "item", {100, 100, 100, 100});
    auto* drag = item->gameObject()->AddComponent<Dragger>();
    Dragger* slot = Target(c, "slot", {400, 100, 100, 100})->gameObject()->AddComponent<Dragger>();
    Touch(TouchPhase::Began, {150, 150});
    Touch(TouchPhase::Moved, {155, 150});  // under the 10 px threshold
    Touch(TouchPhase::Moved, {170, 150});
    Touch(TouchPhase::Moved, {450, 150});
    Touch(TouchPhase::Ended, {450, 150});
    // Hover changes come before the drag event of the same move. The item keeps getting the drag
    // while the finger is over the slot, and the slot gets only the drop. No click follows, since
    // a drag began.
    EXPECT_EQ(g_log, (Events{"item:enter", "item:down", "item:begin", "item:drag", "item:exit", "slot:enter",
                             "item:drag", "item:up", "slot:drop", "item:end", "slot:exit"}));
    // The distance to the press decides when the drag starts, but the delta counts from the
    // previous position: 170 - 155 = 15, not 20. The first small move is not part of any drag
    // event.
    EXPECT_EQ(drag->deltas, (std::vector<Vector2>{{15, 0}, {280, 0}}));
    EXPECT_TRUE(slot->deltas.empty());

    // A short press that never crosses the threshold is still a click.
    g_log.clear();
    Touch(TouchPhase::Began, {150, 150});
    // Moves 6 and 4 pixels, about 7.2 in all.
    Touch(TouchPhase::Moved, {156, 154});
    Touch(TouchPhase::Ended, {156, 154});
    EXPECT_EQ(g_log, (Events{"item:enter", "item:down", "item:up", "item:click", "item:exit"}));
}

TEST_F(EventSystemTest, DragTakenOverByAParentCancelsTheChildsClick) {
    Canvas* c = OverlayCanvas();
    Image* list = Box(c, "list", {0, 0, 1080, 1000});
    list->gameObject()->AddComponent<Dragger>();  // a scroll view
    // Spans y 100 to 200, so the finger stays on the row throughout and its early release can only
    // come from the drag.
    Target(list, "row", {0, 100, 1080, 100});
    Touch(TouchPhase::Began, {500, 150});
    Touch(TouchPhase::Moved, {500, 190});
    Touch(TouchPhase::Ended, {500, 190});
    // The row has no drag handler, so the list above it gets the drag. Since that is not the
    // pressed object, the row gets its up as soon as the drag begins and no click later. The list
    // is also the nearest drop handler under the finger, so it receives its own drop.
    EXPECT_EQ(g_log, (Events{"row:enter", "row:down", "list:begin", "row:up", "list:drag", "list:drop", "list:end",
                             "row:exit"}));
}

TEST_F(EventSystemTest, MouseHoverFollowsTheMouseAndTheUiUnderIt) {
    Canvas* c = OverlayCanvas();
    Recorder* panel = Target(c, "panel", {100, 100, 400, 400});
    // Covers 150 to 250 on screen, so (120, 120) is over the panel alone.
    Target(panel, "inner", {50, 50, 100, 100});
    MouseTo({120, 120});
    EXPECT_TRUE(events_->IsPointerOverGameObject());
    MouseTo({170, 170});  // into the child: the panel is not left
    MouseTo({700, 700});
    EXPECT_FALSE(events_->IsPointerOverGameObject());
    // Leaving everything, the elements hear it in the order they were entered.
    EXPECT_EQ(g_log, (Events{"panel:enter", "inner:enter", "panel:exit", "inner:exit"}));

    // The panel moves under a still mouse.
    g_log.clear();
    // The panel's corner is now at (690, 690), under the mouse at (700, 700). The inner box starts
    // at 740, so only the panel is entered.
    panel->GetComponent<Image>()->rectTransform()->SetAnchoredPosition({690, 690});
    Frames(1);
    EXPECT_EQ(g_log, (Events{"panel:enter"}));
    // Press and release within one frame must both be delivered. Unlike a finger, the mouse goes
    // on hovering, so no exit follows the click.
    Input::InjectMouseDown(0);
    Input::InjectMouseUp(0);
    Frames(1);
    EXPECT_EQ(g_log, (Events{"panel:enter", "panel:down", "panel:up", "panel:click"}));
}

TEST_F(EventSystemTest, DestroyedTargetsReceiveNothing) {
    Canvas* c = OverlayCanvas();
    Recorder* a = Target(c, "a", {100, 100, 200, 200});
    Touch(TouchPhase::Began, {150, 150});
    // Takes effect by the end of the next frame, while the finger is still down. The release then
    // has no target left: no up, click or exit is logged.
    Object::Destroy(a->gameObject());
    Frames(1);
    Touch(TouchPhase::Ended, {150, 150});
    EXPECT_EQ(g_log, (Events{"a:enter", "a:down"}));
    EXPECT_FALSE(events_->IsPointerOverGameObject(0));

    // A handler that destroys its own object at once: later handlers of the press are skipped.
    g_log.clear();
    Recorder* b = Target(c, "b", {100, 100, 200, 200});
    // Destroys the object inside the press handler itself, not at a later frame; the release in
    // the same tap must cope with that.
    b->onDown = [](Recorder* self) { Object::DestroyImmediate(self->gameObject()); };
    Tap({150, 150});
    EXPECT_EQ(g_log, (Events{"b:enter", "b:down"}));
}

TEST_F(EventSystemTest, EventTriggerRunsEntriesOfTheEventsType) {
    Canvas* c = OverlayCanvas();
    Recorder* parent = Target(c, "parent", {100, 100, 400, 400});
    auto* trigger = Box(parent, "child", {0, 0, 100, 100})->gameObject()->AddComponent<EventTrigger>();
    std::vector<int> seen;
    trigger->AddListener(EventTriggerType::PointerDown, [&](BaseEventData* e) {
        // The listener is declared with the base type, but a pointer event has to arrive with its
        // full data. A failed assertion leaves only this listener, not the test.
        ASSERT_NE(dynamic_cast<PointerEventData*>(e), nullptr);
        seen.push_back(1);
    });
    trigger->AddListener(EventTriggerType::PointerUp, [&](BaseEventData*) { seen.push_back(2); });
    trigger->AddListener(EventTriggerType::PointerExit, [&](BaseEventData*) { seen.push_back(3); });
    trigger->AddListener(EventTriggerType::PointerDown, [&](BaseEventData*) { seen.push_back(4); });
    Tap({120, 120});
    // Entries of one type run in the order they were added, so 4 follows 1 although the up and
    // exit entries were added between them.
    EXPECT_EQ(seen, (std::vector<int>{1, 4, 2, 3}));
    // The trigger handles down, up and click itself: the parent only sees the hover.
    EXPECT_EQ(g_log, (Events{"parent:enter", "parent:exit"}));
}
