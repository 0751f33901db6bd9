#include "platform/engine/DeviceScreen.h"

#include <gtest/gtest.h>

#include "platform/engine/Screen.h"
#include "platform/engine/SystemInfo.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

class DeviceScreenTest : public Tovela::Test::EngineTest {};

// A phone with a different margin on every edge, so each rotation shows where each one went.
DeviceProfile Lopsided() {
    DeviceProfile p;
    p.name = "lopsided";
    p.width = 1000;
    p.height = 2000;
    p.insetLeft = 1;
    p.insetTop = 2;
    p.insetRight = 3;
    p.insetBottom = 4;
    return p;
}

}  // namespace

TEST_F(DeviceScreenTest, EachWayOfHoldingMovesTheMarginsWithTheEdges) {
    struct Case {
        ScreenOrientation facing;
        int w, h;
        Rect safe;  // left margin, bottom margin, width, height
    };
    const Case cases[] = {
        {ScreenOrientation::Portrait, 1000, 2000, {1, 4, 996, 1994}},
        {ScreenOrientation::PortraitUpsideDown, 1000, 2000, {3, 2, 996, 1994}},
        // Turned counter-clockwise: the top edge is on the left, the left edge at the bottom.
        {ScreenOrientation::LandscapeLeft, 2000, 1000, {2, 1, 1994, 996}},
        {ScreenOrientation::LandscapeRight, 2000, 1000, {4, 3, 1994, 996}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.facing));
        DeviceScreen::Use(Lopsided(), c.facing);
        EXPECT_EQ(Screen::width(), c.w);
        EXPECT_EQ(Screen::height(), c.h);
        EXPECT_EQ(Screen::safeArea(), c.safe);
    }
}

TEST_F(DeviceScreenTest, TurnsWhenTheAppAsksAndUnderAutoRotationOnlyWhereAllowed) {
    DeviceScreen::Use(*DeviceScreen::Find("phone-20x9-notch"), ScreenOrientation::Portrait);
    EXPECT_EQ(SystemInfo::deviceModel(), "Tovela Phone 20:9");
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::width(), 2400);
    EXPECT_EQ(Screen::safeArea(), Rect(96, 0, 2256, 1080));

    // A fixed orientation ignores the hand.
    EXPECT_FALSE(DeviceScreen::Turn(ScreenOrientation::Portrait));
    EXPECT_EQ(Screen::width(), 2400);

    // Auto-rotation among the landscapes only: turning to portrait does nothing, to the other
    // landscape puts the notch on the right.
    Screen::SetAutorotateToPortrait(false);
    Screen::SetAutorotateToPortraitUpsideDown(false);
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    EXPECT_FALSE(DeviceScreen::Turn(ScreenOrientation::Portrait));
    EXPECT_TRUE(DeviceScreen::Turn(ScreenOrientation::LandscapeRight));
    EXPECT_EQ(Screen::safeArea(), Rect(48, 0, 2256, 1080));

    // Taking the held way away turns the device to the first allowed one.
    Screen::SetAutorotateToPortrait(true);
    Screen::SetAutorotateToLandscapeRight(false);
    EXPECT_EQ(DeviceScreen::facing(), ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::width(), 1080);
}

TEST_F(DeviceScreenTest, AScreenGivenLandscapeIsADeviceHeldLandscapeLeft) {
    DeviceProfile p = DeviceScreen::FromScreen(2400, 1080, 100, 0, 0, 20);
    EXPECT_EQ(p.width, 1080);
    EXPECT_EQ(p.height, 2400);
    DeviceScreen::Use(p, DeviceScreen::NaturalFacing(2400, 1080));
    EXPECT_EQ(Screen::width(), 2400);
    EXPECT_EQ(Screen::safeArea(), Rect(100, 20, 2300, 1060));
    Screen::SetOrientation(ScreenOrientation::Portrait);
    // The notch that was on the left is on the top edge now.
    EXPECT_EQ(Screen::safeArea(), Rect(20, 0, 1060, 2300));
}

TEST_F(DeviceScreenTest, AnEngineResetLeavesAPlainScreen) {
    DeviceScreen::Use(*DeviceScreen::Find("tablet-4x3"), ScreenOrientation::Portrait);
    EXPECT_TRUE(DeviceScreen::inUse());
    Runtime::Get().Reset();
    EXPECT_FALSE(DeviceScreen::inUse());
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::width(), 1080);
}
