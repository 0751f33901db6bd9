// Toggle groups and the gradient effect.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UIGradient.h"
#include "platform/ui/UiTestScene.h"

using namespace Engine;

namespace {

class WidgetSetTest : public Tovela::Test::UiTest {
protected:
    // Builds one toggle per entry of `on` in a row of 90 pixel boxes starting every 100 pixels:
    // toggle 1 covers x from 100 to 190, toggle 2 from 200 to 290. The taps in the tests rely on
    // this layout.
    std::vector<Toggle*> Group(ToggleGroup*& group, std::vector<bool> on) {
        Canvas* canvas = OverlayCanvas();
        auto* host = GameObject::Create("group");
        // The host stays inactive until the toggles have their states and their group, so the
        // group first becomes active with the full set in place. Activating it earlier would let
        // it act on a half-built row.
        host->SetActive(false);
        group = host->AddComponent<ToggleGroup>();
        std::vector<Toggle*> toggles;
        for (size_t i = 0; i < on.size(); ++i) {
            Image* img = Box(canvas, "t", {100.f * static_cast<float>(i), 0, 90, 90});
            auto* t = img->gameObject()->AddComponent<Toggle>();
            // Set without notifying, and before joining the group, so the authored states, even
            // several on at once, reach the group as given.
            t->SetIsOnWithoutNotify(on[i]);
            t->SetGroup(group);
            toggles.push_back(t);
        }
        host->SetActive(true);
        return toggles;
    }
    static std::vector<bool> States(const std::vector<Toggle*>& ts) {
        std::vector<bool> s;
        for (auto* t : ts) s.push_back(t->isOn());
        return s;
    }
};

}  // namespace

TEST_F(WidgetSetTest, AGroupKeepsOneToggleOn) {
    ToggleGroup* group = nullptr;
    auto ts = Group(group, {false, false, false});
    Frames(1);
    EXPECT_EQ(States(ts), (std::vector<bool>{true, false, false}));  // none on: the first
    Tap({150, 45});
    EXPECT_EQ(States(ts), (std::vector<bool>{false, true, false}));
    Tap({150, 45});  // the last one on does not switch off
    EXPECT_EQ(States(ts), (std::vector<bool>{false, true, false}));
    ts[2]->SetIsOn(true);
    EXPECT_EQ(States(ts), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(group->GetFirstActiveToggle(), ts[2]);

    group->allowSwitchOff = true;
    // Toggle 2 is the one that is on, so this tap asks for none on, which the group now accepts.
    Tap({250, 45});
    EXPECT_FALSE(group->AnyTogglesOn());
    // Leaving the group frees a toggle.
    ts[0]->SetIsOn(true);
    // Toggle 0 leaves while it is on, so switching toggle 1 on no longer turns it off.
    ts[0]->SetGroup(nullptr);
    ts[1]->SetIsOn(true);
    EXPECT_EQ(States(ts), (std::vector<bool>{true, true, false}));
}

TEST_F(WidgetSetTest, AGroupAuthoredWithSeveralOnKeepsTheFirst) {
    ToggleGroup* group = nullptr;
    auto ts = Group(group, {false, true, true});
    Frames(1);
    EXPECT_EQ(States(ts), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(group->ActiveToggles().size(), 1u);
}

TEST_F(WidgetSetTest, AGradientBlendsAcrossTheRectangle) {
    struct Case {
        UIGradient::Direction direction;
        float angle;
        Vector2 at;
        float red;  // color1 red, color2 black
    };
    // `at` is a fraction of the rectangle. With white to black, red is the share of color1: a
    // quarter of the way across leaves 1 - 0.25 = 0.75, whatever the height.
    const Case cases[] = {
        {UIGradient::Direction::Vertical, 0, {0.3f, 1}, 1},        // top: color1
        {UIGradient::Direction::Vertical, 0, {0.3f, 0}, 0},        // bottom: color2
        {UIGradient::Direction::Horizontal, 0, {0.25f, 0.9f}, 0.75f},
        {UIGradient::Direction::Angle, 90, {0.5f, 0}, 1},          // bottom to top
        {UIGradient::Direction::Angle, 45, {1, 1}, 0},
        {UIGradient::Direction::Angle, 45, {0.5f, 0.5f}, 0.5f},
    };
    auto* g = Box(OverlayCanvas(), "bar", {0, 0, 100, 20})->gameObject()->AddComponent<UIGradient>();
    g->color1 = Color(1, 1, 1, 1);
    g->color2 = Color(0, 0, 0, 1);
    for (const auto& c : cases) {
        g->direction = c.direction;
        g->angle = c.angle;
        EXPECT_NEAR(g->Evaluate(c.at).r, c.red, 1e-5f) << static_cast<int>(c.direction) << " " << c.angle;
    }
    // Multiplied into a vertex colour; an offset slides the blend.
    g->direction = UIGradient::Direction::Horizontal;
    // At the left edge the blend is pure white, so the product leaves the vertex colour as it was.
    EXPECT_EQ(g->Apply(Color(0.5f, 1, 1, 1), {0, 0}), Color(0.5f, 1, 1, 1));
    g->offset = 1;
    // Without the offset, x = 0.75 would give 0.25; an offset of 1 turns that into 0.75.
    EXPECT_NEAR(g->Evaluate({0.75f, 0}).r, 0.75f, 1e-5f);
}
