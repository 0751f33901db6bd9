#include "ui/ScreenAdapter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/DeviceScreen.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineTestFixture.h"
#include "ui/SafeAreaRect.h"

using namespace Engine;

namespace {

class ScreenAdapterTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas_ = RectTransform::Create("Canvas");
        canvas_->gameObject()->AddComponent<Canvas>();
    }

    // The adapter with its four bars, as the first scene authors it.
    ScreenAdapter* Adapter() {
        auto* go = RectTransform::Create("Mask", canvas_)->gameObject();
        auto* a = go->AddComponent<ScreenAdapter>();
        a->left = RectTransform::Create("left", go->transform());
        a->right = RectTransform::Create("right", go->transform());
        a->top = RectTransform::Create("top", go->transform());
        a->bottom = RectTransform::Create("bottom", go->transform());
        return a;
    }

    SafeAreaRect* Panel(const std::string& name, int order, bool enabled = true) {
        auto* rt = RectTransform::Create(name, canvas_);
        rt->gameObject()->SetActive(false);
        auto* p = rt->gameObject()->AddComponent<SafeAreaRect>();
        p->order = order;
        rt->gameObject()->SetActive(enabled);
        return p;
    }

    // Which bars show, as "LRTB" letters.
    static std::string Bars(ScreenAdapter* a) {
        std::string s;
        if (a->left->gameObject()->activeSelf()) s += 'L';
        if (a->right->gameObject()->activeSelf()) s += 'R';
        if (a->top->gameObject()->activeSelf()) s += 'T';
        if (a->bottom->gameObject()->activeSelf()) s += 'B';
        return s;
    }

    RectTransform* canvas_ = nullptr;
};

void ExpectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.width, expected.width, 1e-5f);
    EXPECT_NEAR(actual.height, expected.height, 1e-5f);
}

}  // namespace

TEST_F(ScreenAdapterTest, BeforeInitTheSizesAndAreasAreZero) {
    EXPECT_EQ(ScreenAdapter::m_InitMax, 0);
    EXPECT_EQ(ScreenAdapter::MaskArea, Rect());
    EXPECT_EQ(ScreenAdapter::ShowArea, Rect());
    EXPECT_EQ(ScreenAdapter::GetLimitRange(20.f / 9, 4.f / 3), Vector2(0, 0));
}

TEST_F(ScreenAdapterTest, TheAspectLimitsTrimTheLongOrTheShortAxis) {
    struct Case {
        int w, h;
        float x, y;
        std::string bars;  // in landscape, without clipping the unsafe area
    };
    const Case cases[] = {
        {2400, 1080, 0, 0, ""},                       // exactly 20:9
        {2960, 1440, 0, 0, ""},                       // narrower than 20:9
        {2800, 1080, 200.f / 2800, 0, "LR"},          // wider: 200 pixels off each end
        {2048, 1536, 0, 0, ""},                       // 4:3 up to rounding
        {1280, 1024, 0, 0.03125f, "TB"},              // squarer than 4:3
        {1080, 2800, 200.f / 2800, 0, "LR"},          // measured the same way held upright
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Runtime::Get().Reset();
        SetUp();
        ScreenAdapter* a = Adapter();
        Screen::SetResolution(c.w, c.h);
        ScreenAdapter::Init();
        Vector2 r = ScreenAdapter::GetLimitRange(2.2222223f, 1.3333334f);
        EXPECT_NEAR(r.x, c.x, 1e-6f);
        EXPECT_NEAR(r.y, c.y, 0.005f);
        EXPECT_LT(r.y, c.y + 0.01f);
        ExpectRect(ScreenAdapter::MaskArea, Rect(r.x, r.y, 1 - r.x, 1 - r.y));
        EXPECT_EQ(Bars(a), c.bars);
    }
}

TEST_F(ScreenAdapterTest, BarsCoverTheTrimmedEndsInLandscape) {
    ScreenAdapter* a = Adapter();
    Screen::SetResolution(2800, 1080);
    ScreenAdapter::Init();
    EXPECT_TRUE(ScreenAdapter::IsLandscape());
    EXPECT_NEAR(a->left->rect().width, 200, 1e-3f);
    EXPECT_NEAR(a->left->rect().height, 1080, 1e-3f);
    EXPECT_EQ(a->left->localPosition(), Vector3(-1400, 0, 0));
    EXPECT_EQ(a->right->localPosition(), Vector3(1400, 0, 0));
    // Portrait lays the long-axis trim out vertically.
    ScreenAdapter::SetOrientation(1);
    EXPECT_EQ(Bars(a), "TB");
    EXPECT_NEAR(a->bottom->rect().width, 1080, 1e-3f);
    EXPECT_NEAR(a->bottom->rect().height, 200, 1);  // rounded up
    EXPECT_EQ(a->bottom->localPosition(), Vector3(0, -1400, 0));
    EXPECT_EQ(a->top->localPosition(), Vector3(0, 1400, 0));
}

// What a game team sees of each built-in device: the areas, a default panel's anchors and the
// bars of a panel that clips the unsafe area, in both orientations.
TEST_F(ScreenAdapterTest, TheBuiltInDevicesInBothOrientations) {
    const float tiny = (1536 - 2048 / 1.3333334f) * 0.5f / 1536;  // the 4:3 tablet's rounding
    struct Case {
        const char* device;
        Rect mask, show;
        std::string clippedLandscape, clippedPortrait;
    };
    const Case cases[] = {
        {"phone-20x9-notch", {0, 0, 1, 1}, {0.04f, 0, 0.96f, 1}, "LR", "TB"},
        {"tablet-4x3", {0, tiny, 1, 1 - tiny}, {0, tiny, 1, 1 - tiny}, "", ""},
        {"phone-16x9", {0, 0, 1, 1}, {0, 0, 1, 1}, "", ""},
    };
    for (const auto& c : cases) {
        for (ScreenOrientation held : {ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft}) {
            SCOPED_TRACE(std::string(c.device) + (held == ScreenOrientation::Portrait ? " held upright" : " held sideways"));
            Runtime::Get().Reset();
            SetUp();
            DeviceScreen::Use(*DeviceScreen::Find(c.device), held);
            ScreenAdapter* a = Adapter();
            SafeAreaRect* panel = Panel("panel", 1);
            ScreenAdapter::Init();
            // Init turns the device to landscape.
            EXPECT_GT(Screen::width(), Screen::height());
            ExpectRect(ScreenAdapter::MaskArea, c.mask);
            ExpectRect(ScreenAdapter::ShowArea, c.show);
            RectTransform* rt = panel->rectTransform();
            EXPECT_NEAR(rt->anchorMin().x, c.show.x, 1e-5f);
            EXPECT_NEAR(rt->anchorMax().x, c.show.width, 1e-5f);
            EXPECT_EQ(Bars(a), "");
            panel->SetClipUnSafeArea(true);
            EXPECT_EQ(Bars(a), c.clippedLandscape);

            ScreenAdapter::SetOrientation(1);
            EXPECT_LT(Screen::width(), Screen::height());
            // Portrait: the long-axis inset is vertical.
            EXPECT_NEAR(rt->anchorMin().y, c.show.x, 1e-5f);
            EXPECT_NEAR(rt->anchorMax().y, c.show.width, 1e-5f);
            EXPECT_NEAR(rt->anchorMin().x, c.show.y, 1e-5f);
            EXPECT_EQ(Bars(a), c.clippedPortrait);
            // The areas are the same whichever way the device is held.
            Frames(1);
            ExpectRect(ScreenAdapter::ShowArea, c.show);
        }
    }
}

TEST_F(ScreenAdapterTest, PanelsAreOrderedAndTheTopMostDecidesTheClipping) {
    ScreenAdapter* a = Adapter();
    DeviceScreen::Use(*DeviceScreen::Find("phone-20x9-notch"), ScreenOrientation::LandscapeLeft);
    ScreenAdapter::Init();
    SafeAreaRect* p1 = Panel("p1", 1);
    SafeAreaRect* p2a = Panel("p2a", 2);
    SafeAreaRect* p2b = Panel("p2b", 2);
    SafeAreaRect* p3 = Panel("p3", 3);
    SafeAreaRect* late = Panel("late", 2);
    ASSERT_EQ(ScreenAdapter::safeUI.size(), 5u);
    EXPECT_EQ(ScreenAdapter::safeUI[0].Get(), p1);
    // A panel joins right after the last one of a lower order: before its equals.
    EXPECT_EQ(ScreenAdapter::safeUI[1].Get(), late);
    EXPECT_EQ(ScreenAdapter::safeUI[2].Get(), p2b);
    EXPECT_EQ(ScreenAdapter::safeUI[3].Get(), p2a);
    EXPECT_EQ(ScreenAdapter::safeUI[4].Get(), p3);

    // Only the top-most panel's wish counts.
    p1->SetClipUnSafeArea(true);
    EXPECT_EQ(Bars(a), "");
    p3->SetClipUnSafeArea(true);
    EXPECT_EQ(Bars(a), "LR");
    // Disabling a panel below leaves the bars; the top-most going hands over to the next.
    p2b->gameObject()->SetActive(false);
    EXPECT_EQ(Bars(a), "LR");
    p3->gameObject()->SetActive(false);
    EXPECT_EQ(ScreenAdapter::lastTick.Get(), p2a);
    EXPECT_EQ(Bars(a), "");
    // The game-wide switch clips whatever the panel says.
    ScreenAdapter::SetClipUnsafeAreaByGame(true);
    EXPECT_EQ(Bars(a), "LR");
    EXPECT_FLOAT_EQ(ScreenAdapter::SafeWidth(), 2400 * 0.92f);
    EXPECT_FLOAT_EQ(ScreenAdapter::SafeHeight(), 1080);
}

TEST_F(ScreenAdapterTest, APanelWithItsOwnLimitsTakesTheLargerInset) {
    DeviceScreen::Use(*DeviceScreen::Find("phone-20x9-notch"), ScreenOrientation::LandscapeLeft);
    ScreenAdapter::Init();
    SafeAreaRect* p = Panel("p", 1);
    p->SetOperatorMaxRate(16.f / 9);  // 2400 - 1080 * 16/9 = 480: 240 pixels off each end
    p->ApplySafeArea();
    EXPECT_NEAR(p->rectTransform()->anchorMin().x, 0.1f, 1e-5f);
    p->SetOperatorMaxRate(2.3f);  // wider than the screen: the notch decides
    p->ApplySafeArea();
    EXPECT_NEAR(p->rectTransform()->anchorMin().x, 0.04f, 1e-5f);
}

TEST_F(ScreenAdapterTest, FollowsTheScreenWhenItsShapeChanges) {
    ScreenAdapter* a = Adapter();
    Screen::SetResolution(2400, 1080);
    ScreenAdapter::Init();
    SafeAreaRect* p = Panel("p", 1);
    EXPECT_EQ(Bars(a), "");
    Screen::SetResolution(2800, 1080);
    Frames(1);
    EXPECT_EQ(ScreenAdapter::m_InitMax, 2800);
    EXPECT_NEAR(p->rectTransform()->anchorMin().x, 200.f / 2800, 1e-6f);
    EXPECT_EQ(Bars(a), "LR");
    // A safe area appearing (a notch) widens the show area, which panels always keep to.
    Screen::SetSafeArea(Rect(280, 0, 2520, 1080));
    Frames(1);
    EXPECT_NEAR(ScreenAdapter::ShowArea.x, 0.1f, 1e-6f);
    EXPECT_NEAR(p->rectTransform()->anchorMin().x, 0.1f, 1e-6f);
    EXPECT_NEAR(a->left->rect().width, 200, 1e-3f);
    p->SetClipUnSafeArea(true);
    EXPECT_NEAR(a->left->rect().width, 280, 1e-3f);
}

TEST_F(ScreenAdapterTest, ASecondAdapterIsRefused) {
    ScreenAdapter* first = Adapter();
    Log::Capture log;
    Ref<ScreenAdapter> second(GameObject::Create("Other")->AddComponent<ScreenAdapter>());
    EXPECT_TRUE(log->Contains("commommask can only be one"));
    EXPECT_EQ(ScreenAdapter::instance.Get(), first);
    Frames(1);
    // Checked through a weak handle: the refused adapter is freed with the frame.
    EXPECT_FALSE(second);
}

TEST_F(ScreenAdapterTest, LogInfoPrefixesItsLines) {
    Log::Capture log;
    ScreenAdapter::LogInfo("ready");
    EXPECT_EQ(log->Texts(LogLevel::Info), std::vector<std::string>{"[Screen Adapter] ready"});
}
