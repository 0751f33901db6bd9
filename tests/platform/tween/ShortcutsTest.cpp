/*
 * Checks the shortcuts that tween properties of transforms, UI elements and arbitrary fields. Each
 * shortcut makes a tween bound to its object, which reads the start from the property and writes
 * back only the part it is meant to change. Most tests set a linear ease and look at half time, so
 * the expected values are plain midpoints. Punches, shakes and typed text have their own rules for
 * the values in between and are also checked at their end.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Text.h"
#include "platform/tween/TweenFixture.h"

using namespace Engine;

namespace {

class ShortcutsTest : public Tovela::Test::TweenTest {
protected:
    // A new object starts at the origin, unrotated and at scale 1; the midpoints below rely on
    // that.
    Transform* Make(const char* name) { return GameObject::Create(name)->transform(); }
};

void ExpectNear(Vector3 got, Vector3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

}  // namespace

TEST_F(ShortcutsTest, MovesRotationsAndScalesOfTransforms) {
    Transform* a = Make("a");
    Transform* b = Make("b");
    Transform* c = Make("c");
    Transform* d = Make("d");
    Transform* e = Make("e");
    a->SetPosition({0, 7, 0});
    b->SetLocalEulerAngles({0, 0, 350});
    TweenShortcuts::DOMoveX(a, 4, 1)->SetEase(Ease::Linear);
    // From 350 to 10 the short way is 20 degrees up, so half time is 360, read back as 0. Going
    // the long way would give 180.
    TweenShortcuts::DOLocalRotate(b, {0, 0, 10}, 1)->SetEase(Ease::Linear);  // the short way: +20
    // Beyond-360 mode keeps the full two turns: 180 degrees a frame, so 360 reads as 0 after two
    // frames and 540 as 180 after three.
    TweenShortcuts::DORotate(c, {0, 0, 720}, 1, RotateMode::FastBeyond360)->SetEase(Ease::Linear);
    TweenShortcuts::DOScale(d, 3, 1)->SetEase(Ease::Linear);
    TweenShortcuts::DOLocalMove(e, {2, 2, 2}, 1, true)->SetEase(Ease::Linear);  // snapped
    Frames(1);
    // The tween must combine its x with the y and z of the moment. Had it stored the whole start
    // position, y would jump back to 7.
    a->SetPosition({a->position().x, 9, 0});  // another axis moved by someone else stays theirs
    Frames(1);
    ExpectNear(a->position(), {2, 9, 0}, "move x");
    EXPECT_NEAR(b->localEulerAngles().z, 0, 1e-3f);
    EXPECT_NEAR(c->eulerAngles().z, 0, 1e-3f);  // a whole turn at half time
    ExpectNear(d->localScale(), {2, 2, 2}, "scale");
    EXPECT_EQ(e->localPosition(), Vector3(1, 1, 1));
    Frames(1);
    EXPECT_NEAR(c->eulerAngles().z, 180, 1e-3f);
    Frames(1);
    EXPECT_NEAR(b->localEulerAngles().z, 10, 1e-3f);
    ExpectNear(a->position(), {4, 9, 0}, "move x end");
}

TEST_F(ShortcutsTest, PunchesAndShakesReturnToTheStartAndRepeatExactly) {
    Transform* a = Make("a");
    a->SetLocalPosition({1, 1, 0});
    // One swing at full elasticity goes out by the punch and back, so y peaks at 1 + 2 = 3.
    TweenShortcuts::DOPunchPosition(a, {0, 2, 0}, 1, 1)->SetEase(Ease::Linear);
    Frames(2);
    ExpectNear(a->localPosition(), {1, 3, 0}, "one swing: its peak at half time");
    Frames(2);
    ExpectNear(a->localPosition(), {1, 1, 0}, "back");

    // Runs one whole shake and returns the position after each of its four frames, so two runs can
    // be compared point by point.
    auto shakeOnce = [&](Transform* t) {
        std::vector<Vector3> path;
        TweenShortcuts::DOShakePosition(t, 1, {2, 2, 0}, 8, 90);
        for (int f = 0; f < 4; ++f) {
            Frames(1);
            path.push_back(t->localPosition());
        }
        return path;
    };
    Transform* s = Make("s");
    auto first = shakeOnce(s);
    EXPECT_EQ(first.back(), Vector3(0, 0, 0));
    EXPECT_NE(first[1], Vector3(0, 0, 0));
    // The shake stays within its strength on each axis, and an axis with strength 0 does not move.
    EXPECT_LE(std::fabs(first[1].x), 2.f);
    EXPECT_EQ(first[1].z, 0);
    // Equality is exact, so the shake may not draw on a random source that runs on between tweens.
    EXPECT_EQ(shakeOnce(s), first);  // the same settings on the same object shake the same way
}

TEST_F(ShortcutsTest, RectanglesColoursFadesAndTexts) {
    auto* rect = RectTransform::Create("panel");
    rect->SetSizeDelta({0, 0});
    auto* image = rect->gameObject()->AddComponent<Image>();
    image->color = Color(1, 0, 0, 1);
    TweenShortcuts::DOAnchorPos(rect, {100, 50}, 1)->SetEase(Ease::Linear);
    TweenShortcuts::DOSizeDelta(rect, {40, 40}, 1)->SetEase(Ease::Linear);
    TweenShortcuts::DOColor(image, Color(0, 0, 1, 1), 1)->SetEase(Ease::Linear);
    Frames(2);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(50, 25));
    EXPECT_EQ(rect->sizeDelta(), Vector2(20, 20));
    EXPECT_EQ(image->color, Color(0.5f, 0, 0.5f, 1));
    // The colour tween is only half done and would go on writing all channels, hiding what the
    // fade does.
    TweenShortcuts::DOKill(image);
    TweenShortcuts::DOFade(image, 0, 0.5f)->SetEase(Ease::Linear);
    image->color.r = 0.25f;  // the fade touches the alpha only
    Frames(1);
    EXPECT_EQ(image->color, Color(0.25f, 0, 0.5f, 0.5f));

    auto* label = GameObject::Create("label")->AddComponent<Text>();
    label->SetText("0000");
    // Typed characters replace the old text from the left: half of four is two, so "12" stands
    // before the remaining "00".
    TweenShortcuts::DOText(label, "1234", 1, false)->SetEase(Ease::Linear);
    auto* rich = GameObject::Create("rich")->AddComponent<RichLabel>();
    // Tags do not count as typed characters and are closed again while the text is cut. Counting
    // goes by character and not by byte, or the Chinese text would be split inside one.
    TweenShortcuts::DOText(rich, "<color=#ff0000>恭喜发财</color>!", 1)->SetEase(Ease::Linear);
    auto* code = GameObject::Create("code")->AddComponent<Text>();
    // Half of three characters is 1.5, so only the W is typed, and the places still to come hold
    // random digits that keep the full length.
    TweenShortcuts::DOText(code, "WIN", 1, true, ScrambleMode::Numerals)->SetEase(Ease::Linear);
    Frames(2);
    EXPECT_EQ(label->text(), "1200");
    EXPECT_EQ(rich->text(), "<color=#ff0000>恭喜</color>");  // 5 characters: 2.5 typed
    ASSERT_EQ(code->text().size(), 3u);
    EXPECT_EQ(code->text()[0], 'W');
    // std::isdigit is undefined for negative values, which a plain char may hold, hence the cast.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(code->text()[1])));
    Frames(2);
    EXPECT_EQ(label->text(), "1234");
    EXPECT_EQ(rich->text(), "<color=#ff0000>恭喜发财</color>!");
    EXPECT_EQ(code->text(), "WIN");
}

TEST_F(ShortcutsTest, PropertyTweensReachAnyFieldAndANullTargetMakesADeadTween) {
    struct Meter : Behaviour {
        float level = 0;
    };
    auto* meter = GameObject::Create("meter")->AddComponent<Meter>();
    // The getter and setter take the component itself, and the component becomes the tween's
    // target. A quarter of the way to 8 is 2.
    auto t = TweenShortcuts::Property<Meter, float>(
        meter, [](const Meter& m) { return m.level; }, [](Meter& m, const float& v) { m.level = v; }, 8.f, 1);
    t->SetEase(Ease::Linear);
    Frames(1);
    EXPECT_FLOAT_EQ(meter->level, 2);
    EXPECT_EQ(t->target(), meter);
    Log::Capture log;
    // A null target gives back a tween that is already dead, not a null pointer, so chained calls
    // on the result still have an object to work on.
    auto none = TweenShortcuts::DOMove(nullptr, {1, 1, 1}, 1);
    EXPECT_FALSE(none->IsActive());
    EXPECT_TRUE(Tovela::Test::Logged(*log, "has no object to tween and is killed"));
}
