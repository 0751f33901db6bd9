/*
 * Checks images, sliders, toggles and widget templates on an overlay canvas, through setters and
 * through injected taps. Listeners append to local vectors, so a test can tell a value that
 * changed silently from one that was reported. Taps are given in screen pixels and hit boxes
 * placed in the same units, so the expected values follow from the box positions. The last test
 * builds a template in code, instantiates it under a canvas and compares the copy with its source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/Sprite.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITypes.h"
#include "platform/ui/UiTestScene.h"

using namespace Engine;

namespace {

class WidgetsTest : public Tovela::Test::UiTest {};

}  // namespace

TEST_F(WidgetsTest, NativeSizeFollowsTheContentAndCollapsesTheAnchors) {
    Canvas* canvas = OverlayCanvas();
    auto* stretched = RectTransform::Create("logo", canvas->transform());
    stretched->SetAnchorMin({0.1f, 0.2f});
    stretched->SetAnchorMax({0.9f, 0.8f});
    auto* raw = stretched->gameObject()->AddComponent<RawImage>();
    // Must leave the stretched anchors alone: collapsing them without a size to apply would lose
    // the layout.
    raw->SetNativeSize();  // no texture: nothing changes
    EXPECT_EQ(stretched->anchorMax(), Vector2(0.9f, 0.8f));

    raw->texture = Texture2D::Create(300, 120);
    raw->SetNativeSize();
    // The maximum anchor moves onto the minimum one. With both at one point the size no longer
    // depends on the parent, so the rect is exactly the texture's 300 x 120.
    EXPECT_EQ(stretched->anchorMax(), Vector2(0.1f, 0.2f));
    EXPECT_EQ(stretched->rect().size(), Vector2(300, 120));
    // Only the shown part of the texture counts: 300 * 0.5 = 150 wide and 120 * 0.25 = 30 high.
    raw->uvRect = Rect(0, 0, 0.5f, 0.25f);
    raw->SetNativeSize();
    EXPECT_EQ(stretched->rect().size(), Vector2(150, 30));

    // A sprite of 200 pixels per unit shows at half its pixels on a canvas of reference 100;
    // a scaler that raises the reference to 200 shows it pixel for pixel.
    auto* image = Box(canvas, "icon", {0, 0, 10, 10});
    image->sprite = Sprite::Create(Texture2D::Create(256, 256), {0, 0, 64, 32}, {0.5f, 0.5f}, 200);
    // The size is pixels times reference over the sprite's pixels per unit: 64 * 100 / 200 = 32
    // and 32 * 100 / 200 = 16. With a reference of 200 the factor becomes 1.
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->sizeDelta(), Vector2(32, 16));
    canvas->gameObject()->AddComponent<CanvasScaler>()->SetReferencePixelsPerUnit(200);
    // Asked for again because the size is worked out when this is called.
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->sizeDelta(), Vector2(64, 32));
}

TEST_F(WidgetsTest, SliderKeepsItsValueInRangeAndShowsIt) {
    Canvas* canvas = OverlayCanvas();
    Image* track = Box(canvas, "slider", {100, 100, 400, 40});
    auto* slider = track->gameObject()->AddComponent<Slider>();
    auto* fill = RectTransform::Create("fill", track->transform());
    fill->SetSizeDelta({0, 0});
    slider->fillRect = fill;
    std::vector<float> changes;
    slider->onValueChanged.Add([&](float v) { changes.push_back(v); });

    // Values beyond either end are clamped to 0 or 1, and the repeated 0.2 checks that setting the
    // current value raises no event.
    const struct {
        float set;
        float value;
    } cases[] = {{0.5f, 0.5f}, {1.7f, 1}, {-3, 0}, {0.2f, 0.2f}, {0.2f, 0.2f}};
    for (auto& c : cases) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.value);
    }
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 1, 0, 0.2f}));  // no event without a change
    // The slider shows its value by moving the fill's right anchor. The fill has no size of its
    // own, so its width is that share of the track: 400 * 0.2 = 80.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.2f);
    EXPECT_FLOAT_EQ(fill->rect().width, 400 * 0.2f);

    slider->SetValueWithoutNotify(0.9f);
    EXPECT_EQ(changes.size(), 4u);
    // The range is widened before the whole-number rule and the new value, so 3.4 is not clamped
    // to 1. It rounds to 3, which is 3 / 10 = 0.3 of the range.
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.3f);

    // Pressing along the track sets the value where it is pressed.
    slider->SetMaxValue(1);
    slider->SetWholeNumbers(false);
    // The track runs from x = 100 to 500, so the press lies (400 - 100) / 400 = 0.75 along it.
    Tap({400, 120});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    slider->interactable = false;
    // Would give 0.25 if the slider still took input.
    Tap({200, 120});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
}

TEST_F(WidgetsTest, ToggleFlipsOnClickAndReportsChanges) {
    Canvas* canvas = OverlayCanvas();
    auto* toggle = Box(canvas, "toggle", {0, 0, 100, 100})->gameObject()->AddComponent<Toggle>();
    std::vector<bool> seen;
    toggle->onValueChanged.Add([&](bool on) { seen.push_back(on); });
    EXPECT_TRUE(toggle->isOn());
    Tap({50, 50});
    Tap({50, 50});
    toggle->SetIsOn(true);  // already on: no event
    // Turns it off silently, so the later tap has a visible effect to fail on: a toggle that
    // ignored `interactable` would be on again and add an event.
    toggle->SetIsOnWithoutNotify(false);
    toggle->interactable = false;
    Tap({50, 50});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(WidgetsTest, TemplatesCarryWidgetStateByName) {
    // The types have to be registered before the lookups by name below.
    RegisterUITypes();
    for (const char* name : {"RectTransform", "Canvas", "CanvasScaler", "GraphicRaycaster", "EventSystem", "Image",
                             "RawImage", "Text", "RichLabel", "Button", "Toggle", "Slider", "EventTrigger", "Camera"}) {
        SCOPED_TRACE(name);
        const TypeInfo* info = TypeRegistry::Find(name);
        // Fatal, since the next line dereferences the entry.
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->create);
    }

    auto tpl = GameObject::CreateTemplate("row");
    RectTransform::Ensure(tpl.get())->SetSizeDelta({300, 80});
    auto* image = tpl->AddComponent<Image>();
    image->sprite = Sprite::Create(Texture2D::Create(8, 8));
    image->color = Color(1, 0, 0, 0.5f);
    image->SetFillAmount(0.25f);
    auto* button = tpl->AddComponent<Button>();
    button->interactable = false;
    auto* label = RectTransform::Create("label", tpl->transform())->gameObject()->AddComponent<Text>();
    label->SetText("x10");
    label->alignment = TextAnchor::MiddleRight;
    auto* slider = RectTransform::Create("bar", tpl->transform())->gameObject()->AddComponent<Slider>();
    slider->SetValue(0.4f);
    auto* rich = RectTransform::Create("rich", tpl->transform())->gameObject()->AddComponent<RichLabel>();
    rich->SetText("<link=a>go</link>");

    // Capturing starts once the template is complete, so the check for warnings covers the
    // instantiation and not the building of the template.
    Log::Capture log;
    Canvas* canvas = OverlayCanvas();
    GameObject* copy = Object::Instantiate(tpl.get(), canvas->transform());
    EXPECT_TRUE(log->Texts(LogLevel::Warning).empty());
    auto* copyImage = copy->GetComponent<Image>();
    // The copy shares the sprite with the template; it does not get a sprite of its own.
    EXPECT_EQ(copyImage->sprite, image->sprite);
    EXPECT_EQ(copyImage->color, Color(1, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(copyImage->fillAmount(), 0.25f);
    EXPECT_FALSE(copy->GetComponent<Button>()->interactable);
    // The copied button found its own image as its target graphic, not the template's.
    EXPECT_EQ(copy->GetComponent<Button>()->targetGraphic.Get(), copyImage);
    auto* copyLabel = copy->transform()->Find("label")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(copyLabel->text(), "x10");
    EXPECT_EQ(copyLabel->alignment, TextAnchor::MiddleRight);
    EXPECT_FLOAT_EQ(copy->transform()->Find("bar")->gameObject()->GetComponent<Slider>()->value(), 0.4f);
    // Links come from parsing the markup, so this shows that the copied text was parsed in the
    // copy too.
    EXPECT_EQ(copy->transform()->Find("rich")->gameObject()->GetComponent<RichLabel>()->links(),
              (std::vector<RichLink>{{"a", "go"}}));
    // The cast also requires the copy's root to have kept a RectTransform rather than a plain
    // transform.
    EXPECT_EQ(dynamic_cast<RectTransform*>(copy->transform())->rect().size(), Vector2(300, 80));
}
