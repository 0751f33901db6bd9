/*
 * Checks that a background grows to cover the screen with a margin, and when it does so again. The
 * helper sizes its rectangle to 1.2 times the screen as soon as it is added, so the resolution
 * must be set first. Later changes of the screen are followed only while isActiveInUpdate is on.
 */
#include "ui/FullScreenHelper.h"

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "support/EngineTestFixture.h"

using namespace Engine;
using Tovela::FullScreenHelper;

namespace {

class FullScreenHelperTest : public Tovela::Test::EngineTest {
protected:
    // A stretched background under a canvas, as the content lays it out.
    RectTransform* Background() {
        auto* canvas = RectTransform::Create("Canvas");
        canvas->gameObject()->AddComponent<Canvas>();
        auto* bg = RectTransform::Create("bg", canvas);
        bg->SetAnchorMin({0, 0});
        bg->SetAnchorMax({1, 1});
        bg->SetSizeDelta({0, 0});
        return bg;
    }
};

}  // namespace

TEST_F(FullScreenHelperTest, CoversTheScreenWithAMarginOnCreation) {
    Screen::SetResolution(1080, 1920);
    RectTransform* bg = Background();
    auto* helper = bg->gameObject()->AddComponent<FullScreenHelper>();
    EXPECT_EQ(helper->rt.Get(), bg);
    // The stretch anchors are replaced by a centre point, so the size no longer depends on the
    // parent: 1080 x 1.2 = 1296 and 1920 x 1.2 = 2304.
    EXPECT_EQ(bg->anchorMin(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(bg->anchorMax(), Vector2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(bg->rect().width, 1296);
    EXPECT_FLOAT_EQ(bg->rect().height, 2304);
}

TEST_F(FullScreenHelperTest, FollowsTheScreenOnlyWhenAskedTo) {
    Screen::SetResolution(1080, 1920);
    RectTransform* bg = Background();
    auto* helper = bg->gameObject()->AddComponent<FullScreenHelper>();
    Screen::SetResolution(2400, 1080);
    Frames(2);
    EXPECT_FLOAT_EQ(bg->rect().width, 1296);
    helper->isActiveInUpdate = true;
    Frames(1);
    EXPECT_FLOAT_EQ(bg->rect().width, 2880);
    EXPECT_FLOAT_EQ(bg->rect().height, 1296);
}

TEST_F(FullScreenHelperTest, LogsAnObjectWithoutARectangle) {
    Log::Capture log;
    GameObject* plain = GameObject::Create("Reporter");
    auto* helper = plain->AddComponent<FullScreenHelper>();
    helper->isActiveInUpdate = true;
    Frames(1);
    EXPECT_EQ(helper->rt.Get(), nullptr);
    // The helper was both created and updated for a frame, yet the message appears once.
    EXPECT_EQ(log->Count("FullScreenHelper: 'Reporter' has no RectTransform"), 1u);
}
