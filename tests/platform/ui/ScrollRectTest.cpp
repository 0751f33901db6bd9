// The scroll rect dragged by injected touches on the stepped clock: position, elastic return,
// inertia, the movement types, the normalised position and scrollbars.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/UiTestScene.h"

using namespace Engine;

namespace {

class ScrollRectTest : public Tovela::Test::UiTest {
protected:
    // A 400 x 400 viewport at (100, 100) with 1200 pixels of content, its top at the viewport's.
    void SetUp() override {
        UiTest::SetUp();
        Canvas* canvas = OverlayCanvas();
        Image* view = Box(canvas, "view", {100, 100, 400, 400});
        scroll_ = view->gameObject()->AddComponent<ScrollRect>();
        scroll_->horizontal = false;
        content_ = RectTransform::Create("content", view->transform());
        content_->SetAnchorMin({0, 1});
        content_->SetAnchorMax({1, 1});
        content_->SetPivot({0.5f, 1});
        content_->SetSizeDelta({0, 1200});
        content_->SetAnchoredPosition({0, 0});
        scroll_->content = content_;
        scroll_->onValueChanged.Add([this](Vector2 p) { changes_.push_back(p.y); });
        Frames(1);
    }
    float y() const { return content_->anchoredPosition().y; }
    // A finger drag of `dy` pixels (up is positive) over `steps` frames, then held still or
    // lifted. The content follows the finger from the first move, which starts the drag (it is
    // past the drag threshold): the first step is the finger's, not the content's.
    void Drag(float dy, int steps, bool lift = true) {
        Vector2 p{300, 300};
        Touch(TouchPhase::Began, p);
        for (int i = 1; i <= steps; ++i) Touch(TouchPhase::Moved, {p.x, p.y + dy * static_cast<float>(i) / static_cast<float>(steps)});
        if (lift) Touch(TouchPhase::Ended, {p.x, p.y + dy});
    }

    ScrollRect* scroll_ = nullptr;
    RectTransform* content_ = nullptr;
    std::vector<float> changes_;
};

}  // namespace

TEST_F(ScrollRectTest, TheContentFollowsTheFingerWithinItsEdges) {
    scroll_->inertia = false;
    Drag(330, 11);  // 30 pixels a frame, the first to start the drag
    EXPECT_NEAR(y(), 300, 1e-3f);
    EXPECT_NEAR(scroll_->verticalNormalizedPosition(), 1 - 300.f / 800, 1e-5f);
    ASSERT_FALSE(changes_.empty());
    EXPECT_NEAR(changes_.back(), 0.625f, 1e-5f);
    Frames(30);
    EXPECT_NEAR(y(), 300, 1e-3f);  // no inertia: it stays
}

TEST_F(ScrollRectTest, PulledPastTheTopItResistsAndSpringsBackWithoutOvershooting) {
    Drag(-200, 10, false);
    // Rubber band: less than the finger's 200 pixels.
    EXPECT_LT(y(), -20);
    EXPECT_GT(y(), -200);
    Touch(TouchPhase::Ended, {300, 100});
    float last = y();
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        EXPECT_LE(y(), 1e-3f) << "frame " << i;  // never past the edge
        EXPECT_GE(y(), last - 1e-3f) << "frame " << i;  // only ever back
        last = y();
    }
    EXPECT_NEAR(y(), 0, 0.5f);
    EXPECT_EQ(scroll_->velocity(), Vector2());
}

TEST_F(ScrollRectTest, AFlingGoesOnAndSlowsDown) {
    Drag(240, 4);  // 60 pixels a frame: 3600 pixels a second
    const float released = y();
    const float v0 = scroll_->velocity().y;
    EXPECT_GT(v0, 1000);
    std::vector<float> speeds;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        speeds.push_back(scroll_->velocity().y);
    }
    EXPECT_GT(y(), released + 100);
    // Slowing down all the way until it reaches the bottom edge (after about 0.25 s).
    for (size_t i = 1; i < 8; ++i) EXPECT_LT(speeds[i], speeds[i - 1]);
    // Each second keeps decelerationRate of the speed, until the end springs it back.
    EXPECT_NEAR(speeds[5] / speeds[4], std::pow(0.135f, 1.f / 60), 0.02f);
    Frames(300);
    EXPECT_NEAR(y(), 800, 0.5f);  // stopped at the bottom edge at most
    EXPECT_EQ(scroll_->velocity(), Vector2());
}

TEST_F(ScrollRectTest, MovementTypesDecideWhatHappensAtTheEdge) {
    struct Case {
        ScrollRect::MovementType type;
        float held, settled;
    };
    const Case cases[] = {
        {ScrollRect::MovementType::Clamped, 0, 0},
        {ScrollRect::MovementType::Unrestricted, -180, -180},  // the first 20 pixels start the drag
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        content_->SetAnchoredPosition({0, 0});
        scroll_->movementType = c.type;
        scroll_->inertia = false;
        Drag(-200, 10, false);
        EXPECT_NEAR(y(), c.held, 1e-3f);
        Touch(TouchPhase::Ended, {300, 100});
        Frames(60);
        EXPECT_NEAR(y(), c.settled, 1e-3f);
    }
}

TEST_F(ScrollRectTest, TheNormalisedPositionAndTheScrollbarMoveTheContent) {
    auto* track = RectTransform::Create("track", scroll_->transform());
    track->SetSizeDelta({20, 400});
    auto* handle = RectTransform::Create("handle", track);
    auto* bar = track->gameObject()->AddComponent<Scrollbar>();
    bar->handleRect = handle;
    bar->direction = Scrollbar::Direction::BottomToTop;
    scroll_->SetVerticalScrollbar(bar);
    scroll_->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(y(), 800, 1e-3f);
    Frames(1);
    EXPECT_NEAR(bar->size(), 400.f / 1200, 1e-5f);
    EXPECT_NEAR(bar->value(), 0, 1e-5f);
    EXPECT_NEAR(handle->anchorMin().y, 0, 1e-5f);
    bar->SetValue(0.5f);
    EXPECT_NEAR(y(), 400, 1e-3f);
    Frames(1);
    EXPECT_NEAR(handle->anchorMin().y, 0.5f * (1 - 1.f / 3), 1e-5f);
    EXPECT_NEAR(changes_.back(), 0.5f, 1e-5f);
}
