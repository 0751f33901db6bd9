// The older panel fitter and its bars, the orientation switcher, the coordinate helpers and the
// fixed insets of one phone model.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/DeviceScreen.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineTestFixture.h"
#include "ui/AutoSetAnchorPosForIphonex.h"
#include "ui/SafeArea.h"
#include "ui/ScreenBlack.h"
#include "ui/ScreenResolutionRatio.h"
#include "ui/UIRectUtility.h"

using namespace Engine;
using Tovela::ScreenResolutionRatio;
using Tovela::UIRectUtility;

namespace {

// The test bodies build small scene trees through these helpers. The method Canvas() hides the
// engine class of the same name wherever a plain type name is looked up, so the component has to
// be written Engine::Canvas. Before a double colon functions are ignored, which is why
// Canvas::ForceUpdateCanvases() still names the class.
class ScreenHelpersTest : public Tovela::Test::EngineTest {
protected:
    RectTransform* Canvas() {
        auto* rt = RectTransform::Create("Canvas");
        rt->gameObject()->AddComponent<Engine::Canvas>();
        return rt;
    }
    // Anchors on the parent's corners and a zero size delta make the rectangle equal to the
    // parent's, so a later change of the anchors alone shows how much was cut away.
    static RectTransform* Stretched(const std::string& name, Transform* parent) {
        auto* rt = RectTransform::Create(name, parent);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({0, 0});
        return rt;
    }
    // A box placed in canvas pixels from the lower-left corner.
    static RectTransform* Box(Transform* parent, Rect r) {
        // With both anchors and the pivot at the lower-left corner, the anchored position is the
        // box's own corner and the size delta is its real size, so r can be passed through
        // unchanged.
        auto* rt = RectTransform::Create("box", parent);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(r.size());
        rt->SetAnchoredPosition(r.position());
        return rt;
    }
};

// The tolerance is needed because fractions such as 1/14 have no exact float value.
void ExpectAnchors(RectTransform* rt, Vector2 lo, Vector2 hi) {
    EXPECT_NEAR(rt->anchorMin().x, lo.x, 1e-4f);
    EXPECT_NEAR(rt->anchorMin().y, lo.y, 1e-4f);
    EXPECT_NEAR(rt->anchorMax().x, hi.x, 1e-4f);
    EXPECT_NEAR(rt->anchorMax().y, hi.y, 1e-4f);
}

}  // namespace

TEST_F(ScreenHelpersTest, TheOlderFitterKeepsTheRatioInsideTheSafeArea) {
    // The heights cancel, leaving (1 - 2400/2800) / 2 = 1/14, which is 200 of the 2800 pixels at
    // each end.
    const float t = (1 - (2400.f / 1080) / (2800.f / 1080)) / 2;  // 2800 wide: 1/14 off each end
    struct Case {
        bool island;
        int w, h;
        Rect safe;
        Vector2 lo, hi;
    };
    // Rectangles are x, y, width, height. At 1280x1024, 0.03125 * 1024 = 32 pixels go at the top
    // and bottom, leaving 1280x960, a ratio of 4:3. The safe area {96, 0, 2256, 1080} loses 96
    // pixels on the left and 48 on the right; the panel stays centred by giving up their sum at
    // both ends, 144 / 2400 = 0.06. The rows with island set are the upright screens, where the
    // same fractions move to the other axis.
    const Case cases[] = {
        {false, 2400, 1080, {0, 0, 2400, 1080}, {0, 0}, {1, 1}},
        {false, 2800, 1080, {0, 0, 2800, 1080}, {t, 0}, {1 - t, 1}},
        {false, 1280, 1024, {0, 0, 1280, 1024}, {0, 0.03125f}, {1, 0.96875f}},
        {false, 2400, 1080, {96, 0, 2256, 1080}, {0.06f, 0}, {0.94f, 1}},
        {true, 1080, 2400, {0, 48, 1080, 2256}, {0, 0.06f}, {1, 0.94f}},
        {true, 1080, 2800, {0, 0, 1080, 2800}, {0, t}, {1, 1 - t}},
        {true, 1024, 1280, {0, 0, 1024, 1280}, {0.03125f, 0}, {0.96875f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The screen is set before the canvas and the fitter exist, so each row is fitted to its
        // own size.
        Screen::SetResolution(c.w, c.h);
        Screen::SetSafeArea(c.safe);
        RectTransform* panel = Stretched("panel", Canvas());
        auto* fitter = panel->gameObject()->AddComponent<SafeArea>();
        fitter->rect = panel;
        fitter->SetLand(c.island);
        // Called directly, so no frame has to pass before the anchors are read.
        fitter->CheckLogic();
        ExpectAnchors(panel, c.lo, c.hi);
        // The fit is made with the anchors alone; a size delta other than zero would add to the
        // area they span.
        EXPECT_EQ(panel->sizeDelta(), Vector2(0, 0));
    }
}

// The canvas has no scaler, so lengths here are screen pixels: a 2400 wide panel on a 2800 wide
// screen leaves (2800 - 2400) / 2 = 200 for each side bar.
TEST_F(ScreenHelpersTest, TheBarsCoverWhatTheFitterLeaves) {
    Screen::SetResolution(2800, 1080);
    RectTransform* canvas = Canvas();
    Canvas::ForceUpdateCanvases();
    ScreenBlack* black = ScreenBlack::Instance();
    // The bars start 10 thick, so the 200 expected below can only come from a resize. They are
    // handed over before any frame runs, because the fitter reaches them through the shared
    // instance.
    black->left = Box(canvas, {0, 0, 10, 1080});
    black->right = Box(canvas, {0, 0, 10, 1080});
    black->top = Box(canvas, {0, 0, 2800, 10});
    black->bottom = Box(canvas, {0, 0, 2800, 10});
    RectTransform* panel = Stretched("panel", canvas);
    auto* fitter = panel->gameObject()->AddComponent<SafeArea>();
    fitter->rect = panel;
    Frames(2);  // fitted on the fixed steps
    EXPECT_NEAR(panel->rect().width, 2400, 0.01f);
    EXPECT_TRUE(black->left->gameObject()->activeSelf());
    EXPECT_NEAR(black->left->rect().width, 200, 0.01f);
    EXPECT_NEAR(black->right->rect().width, 200, 0.01f);
    EXPECT_FLOAT_EQ(black->left->rect().height, 1080);
    // The panel fills the full height, so nothing is left for these two and they are switched off.
    EXPECT_FALSE(black->top->gameObject()->activeSelf());
    EXPECT_FALSE(black->bottom->gameObject()->activeSelf());
}

TEST_F(ScreenHelpersTest, TheSwitcherTurnsTheDeviceAndTheScalers) {
    DeviceScreen::Use(*DeviceScreen::Find("phone-16x9"), ScreenOrientation::Portrait);
    auto* go = GameObject::Create("Switch");
    // The object stays inactive while its lists are filled; otherwise the component could start
    // with no scalers or fitters to turn.
    go->SetActive(false);
    auto* ratio = go->AddComponent<ScreenResolutionRatio>();
    auto* canvas = Canvas();
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    ratio->canvasScalers = {scaler};
    auto* fitter = Stretched("panel", canvas)->gameObject()->AddComponent<SafeArea>();
    ratio->safeAreas = {fitter};
    go->SetActive(true);
    Frames(1);
    // The device began upright, so this width shows that starting the switcher turned it to
    // landscape.
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_FALSE(Screen::autorotateToPortrait());
    EXPECT_EQ(scaler->referenceResolution(), Vector2(1920, 1080));
    // A match of 1 scales by height and 0 by width, so in either orientation the short or long
    // side named by the reference resolution is followed as the screen turns.
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), 1);
    EXPECT_EQ(ratio->width, 1920);

    // No frame runs between this call and the checks: the screen, the scalers and the fitters must
    // all have changed by the time it returns.
    ratio->ShuPing();
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_FALSE(Screen::autorotateToLandscapeLeft());
    EXPECT_EQ(scaler->referenceResolution(), Vector2(1080, 1920));
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), 0);
    EXPECT_TRUE(fitter->island);
    EXPECT_EQ(fitter->Max_Screen_Width, 1080);
    EXPECT_EQ(ratio->width, 1080);

    ratio->OpenAutoRoation();
    EXPECT_TRUE(DeviceScreen::Turn(ScreenOrientation::LandscapeRight));
    // The device was just turned to landscape, yet closing auto-rotation brings back the upright
    // width chosen by ShuPing and forbids that landscape side again.
    ratio->CloseAutoRoation();
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_FALSE(Screen::autorotateToLandscapeRight());
}

TEST_F(ScreenHelpersTest, OverlapIsJudgedByTheSecondRectanglesCorners) {
    RectTransform* canvas = Canvas();
    Canvas::ForceUpdateCanvases();
    UIRectUtility* u = UIRectUtility::Instance();
    // It covers 100 to 500 on both axes.
    RectTransform* big = Box(canvas, {100, 100, 400, 400});
    struct Case {
        Rect other;
        bool overlap;
    };
    // A corner counts when it lies in the first box, with the right edge left out: {450, 450, 200,
    // 200} has its corner (450, 450) inside, while {500, 100, 50, 50} begins exactly at x = 500
    // and has none.
    const Case cases[] = {
        {{200, 200, 50, 50}, true},    // inside
        {{450, 450, 200, 200}, true},  // one corner inside
        {{600, 100, 50, 50}, false},   // beside
        {{0, 0, 800, 800}, false},     // around it: no corner of it inside
        {{500, 100, 50, 50}, false},   // touching the right edge, which is outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other.x);
        EXPECT_EQ(u->JudgeOverlap(big, Box(canvas, c.other)), c.overlap);
    }
    // The arguments are not interchangeable: the same pair that answered false above answers true
    // here, since the corners of the smaller box now lie inside the larger one.
    EXPECT_TRUE(u->JudgeOverlap(Box(canvas, {0, 0, 800, 800}), big));
    RectTransform* marker = Box(canvas, {150, 130, 1, 1});
    // The box's pivot is its lower-left corner: local points are measured from there.
    EXPECT_EQ(u->ToLocalPoint(big, marker), Vector3(50, 30, 0));
    // 90 - 100 = -10 and 500 - 100 = 400. The point may lie outside the box, and its depth of 7 is
    // dropped.
    EXPECT_EQ(u->ToLocalPointByPos(big, {90, 500, 7}), Vector3(-10, 400, 0));
}

TEST_F(ScreenHelpersTest, FixedInsetsOnlyOnThatPhone) {
    struct Case {
        int w, h;
        Vector2 offsetMin, offsetMax;
    };
    const float R = 1920;
    // Only the screen size differs between rows. A negative offsetMax is an inset from the right
    // or top. Upright, 1920 * 0.054187193 gives about 104 units at the top and bottom; on its
    // side, 1920 / 1125 * 132 = 225.28 at the left and right and 1920 * 0.056 = 107.52 at the
    // bottom only. A size not matched keeps its zero offsets.
    const Case cases[] = {
        {1125, 2436, {0, R * 0.054187193f}, {0, -R * 0.054187193f}},
        {2436, 1125, {R / 1125 * 132, R * 0.056f}, {-R / 1125 * 132, 0}},
        {1080, 1920, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        Screen::SetResolution(c.w, c.h);
        RectTransform* canvas = Canvas();
        auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
        scaler->SetReferenceResolution({1080, R});
        RectTransform* panel = Stretched("panel", canvas);
        // Kept inactive until mCanvas is set; the activation below then applies the insets at
        // once, without a frame.
        panel->gameObject()->SetActive(false);
        auto* fix = panel->gameObject()->AddComponent<AutoSetAnchorPosForIphonex>();
        fix->mCanvas = canvas->GetComponent<Engine::Canvas>();
        panel->gameObject()->SetActive(true);
        EXPECT_NEAR(panel->offsetMin().x, c.offsetMin.x, 1e-3f);
        EXPECT_NEAR(panel->offsetMin().y, c.offsetMin.y, 1e-3f);
        EXPECT_NEAR(panel->offsetMax().x, c.offsetMax.x, 1e-3f);
        EXPECT_NEAR(panel->offsetMax().y, c.offsetMax.y, 1e-3f);
    }
}
