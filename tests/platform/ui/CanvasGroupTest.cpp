/*
 * Puts image boxes on an overlay canvas and checks what a CanvasGroup does to them: the alpha it
 * multiplies into graphics on and below its object, and whether taps reach the buttons there. Each
 * test keeps altering the same objects, so an expectation depends on the flags left by the steps
 * before it.
 */
#include "platform/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/UiTestScene.h"

using namespace Engine;

namespace {

class CanvasGroupTest : public Tovela::Test::UiTest {};

}  // namespace

TEST_F(CanvasGroupTest, AlphaMultipliesDownToEveryGraphicUntilAGroupIgnoresItsParents) {
    Canvas* canvas = OverlayCanvas();
    Image* panel = Box(canvas, "Panel", {0, 0, 500, 500});
    Image* icon = Box(panel, "Icon", {0, 0, 100, 100});
    Image* badge = Box(icon, "Badge", {0, 0, 10, 10});
    icon->color = Color(1, 1, 1, 0.5f);
    auto* outer = panel->gameObject()->AddComponent<CanvasGroup>();
    auto* inner = icon->gameObject()->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    inner->alpha = 0.8f;

    EXPECT_FLOAT_EQ(panel->drawnColor().a, 0.5f);
    // Three factors: the icon's own colour 0.5, its group 0.8 and the panel's group 0.5, giving
    // 0.2. The badge gets 0.4, because a parent's colour alpha is not inherited, only the groups
    // are.
    EXPECT_FLOAT_EQ(icon->drawnColor().a, 0.5f * 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(badge->drawnColor().a, 0.5f * 0.8f);
    EXPECT_EQ(badge->drawnColor().r, 1.f);

    // The walk stops at the inner group but still counts it, so 0.8 remains and the outer 0.5
    // drops out.
    inner->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(badge->drawnColor().a, 0.8f);
    // A disabled group says nothing, so the walk goes past it to the outer one.
    inner->SetEnabled(false);
    EXPECT_FLOAT_EQ(badge->drawnColor().a, 0.5f);
    outer->gameObject()->SetActive(false);
    // Inner is still disabled and outer is now inactive, so no group contributes and the product
    // stays at 1.
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(badge->transform()), 1.f);
}

TEST_F(CanvasGroupTest, EventSystemHonoursBlocksRaycastsAndInteractable) {
    Canvas* canvas = OverlayCanvas();
    Image* back = Box(canvas, "Back", {0, 0, 400, 400});
    auto* backButton = back->gameObject()->AddComponent<Button>();
    Image* front = Box(canvas, "Front", {0, 0, 400, 400});
    auto* frontButton = front->gameObject()->AddComponent<Button>();
    int backClicks = 0, frontClicks = 0;
    backButton->onClick.Add([&] { ++backClicks; });
    frontButton->onClick.Add([&] { ++frontClicks; });
    auto* group = front->gameObject()->AddComponent<CanvasGroup>();
    Frames(1);

    Tap({100, 100});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);

    // Rays pass through the front group to the button behind it.
    group->blocksRaycasts = false;
    Tap({100, 100});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);

    // Hit but not interactable: the front takes the press and nothing clicks.
    group->blocksRaycasts = true;
    group->interactable = false;
    Tap({100, 100});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);
    // The button's own flag was never touched; both results come from the group.
    EXPECT_FALSE(frontButton->IsInteractable());
    EXPECT_EQ(frontButton->currentSelectionState(), Selectable::SelectionState::Disabled);

    // A group below that ignores its parents makes its own choice.
    Image* inner = Box(front, "Inner", {0, 0, 50, 50});
    auto* innerButton = inner->gameObject()->AddComponent<Button>();
    auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
    int innerClicks = 0;
    innerButton->onClick.Add([&] { ++innerClicks; });
    Frames(1);
    // The front group is still not interactable, and that reaches the inner button through its own
    // group until the parents are ignored.
    Tap({10, 10});
    EXPECT_EQ(innerClicks, 0);
    innerGroup->ignoreParentGroups = true;
    Tap({10, 10});
    EXPECT_EQ(innerClicks, 1);
}
