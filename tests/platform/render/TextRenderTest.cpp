#include <gtest/gtest.h>

#include "RenderTestScene.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

using namespace Engine;
using Tovela::Test::Near;

namespace {

class TextRender : public Tovela::Test::RenderTest {
protected:
    Text* Label(Component* parent, Rect r, const std::string& text, int size = 20) {
        auto* rt = RectTransform::Create("Label", parent->transform());
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(r.size());
        rt->SetAnchoredPosition(r.position());
        auto* t = rt->gameObject()->AddComponent<Text>();
        t->fontSize = size;
        t->SetText(text);
        return t;
    }

    // The box (x0, y0, x1, y1 in frame pixels from the top-left) of pixels brighter than the
    // background, and how many there are.
    struct Ink {
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
    };
    static Ink InkOf(const Frame& f, int fromY = 0, int toY = -1, Rgba8* sample = nullptr) {
        Ink ink;
        if (toY < 0) toY = f.height;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < f.width; ++x) {
                const Rgba8 p = f.At(x, y);
                if (p.r + p.g + p.b < 200) continue;
                if (sample && p.r + p.g + p.b > sample->r + sample->g + sample->b) *sample = p;
                ink.x0 = std::min(ink.x0, x);
                ink.y0 = std::min(ink.y0, y);
                ink.x1 = std::max(ink.x1, x);
                ink.y1 = std::max(ink.y1, y);
                ++ink.count;
            }
        return ink;
    }
};

}  // namespace

TEST_F(TextRender, ALabelsInkLiesInsideItsRectangleAndWrapsAtTheWordThatOverflows) {
    Canvas* canvas = OverlayCanvas();
    // 200 px wide: "Lucky spins tonight" at 24 px of DejaVu Sans is about 230 px, so "tonight"
    // goes to the second line; a line is about 28 px.
    Text* label = Label(canvas, {0, 200, 200, 100}, "Lucky spins tonight", 24);
    Frame f = Draw();
    const Ink all = InkOf(f);
    ASSERT_GT(all.count, 100);
    // The label covers rows 0..100 from the top and columns 0..200.
    EXPECT_GE(all.x0, 0);
    EXPECT_LE(all.x1, 200);
    EXPECT_GE(all.y0, 0);
    EXPECT_LE(all.y1, 100);
    const Ink first = InkOf(f, 0, 28), second = InkOf(f, 28, 60);
    EXPECT_GT(first.count, 0);
    EXPECT_GT(second.count, 0);
    EXPECT_LT(first.x1, 160);   // "Lucky spins" ends well before the edge
    EXPECT_LT(second.x1, 100);  // "tonight" alone
    EXPECT_EQ(renderer_.lastStats().labels, 1);
    EXPECT_EQ(renderer_.lastStats().glyphs, 17);  // blanks draw nothing

    // Without wrapping the text runs on past the rectangle (to the frame's edge) on one line.
    label->horizontalOverflow = HorizontalWrapMode::Overflow;
    f = Draw();
    EXPECT_EQ(InkOf(f, 28, 60).count, 0);
    EXPECT_GE(InkOf(f, 0, 28).x1, 198);
}

TEST_F(TextRender, ColourTagsAndTheLabelColourTintTheInk) {
    Canvas* canvas = OverlayCanvas();
    Text* plain = Label(canvas, {0, 250, 200, 50}, "WWWW", 30);
    plain->color = Color(0, 1, 0);
    Label(canvas, {0, 150, 200, 50}, "<color=#ff0000>WWWW</color>", 30);
    Frame f = Draw();
    Rgba8 green, red;
    ASSERT_GT(InkOf(f, 0, 50, &green).count, 0);
    ASSERT_GT(InkOf(f, 100, 150, &red).count, 0);
    EXPECT_TRUE(Near(f, 0, 0, {0, 0, 0, 255}));
    EXPECT_GT(green.g, 200);
    EXPECT_LT(green.r, 30);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 30);
}

TEST_F(TextRender, AScrollViewShowsItsContentOnlyInsideItsViewport) {
    Canvas* canvas = OverlayCanvas();
    Image* view = Box(canvas, "View", {50, 100, 100, 100});  // frame columns 50..150, rows 100..200
    view->color = Color(0, 0, 0.5f);
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    Image* content = Box(view, "Content", {-50, -50, 200, 200});
    content->color = Color(1, 0, 0);
    scroll->content = content->rectTransform();
    Frame f = Draw();
    EXPECT_TRUE(Near(f, 100, 150, {255, 0, 0, 255}));
    EXPECT_TRUE(Near(f, 51, 101, {255, 0, 0, 255}));
    EXPECT_TRUE(Near(f, 40, 150, {0, 0, 0, 255}));   // left of the viewport
    EXPECT_TRUE(Near(f, 100, 210, {0, 0, 0, 255}));  // below it
    EXPECT_TRUE(Near(f, 160, 90, {0, 0, 0, 255}));

    // A rect mask does the same for anything below it; a content wholly outside is skipped.
    scroll->SetEnabled(false);
    Frame unmasked = Draw();
    EXPECT_TRUE(Near(unmasked, 40, 150, {255, 0, 0, 255}));
    Image* inner = Box(canvas, "Masked", {0, 0, 40, 40});
    inner->gameObject()->AddComponent<RectMask2D>();
    Image* outside = Box(inner, "Outside", {60, 0, 20, 20});
    outside->color = Color(0, 1, 0);
    f = Draw();
    EXPECT_TRUE(Near(f, 70, 290, {0, 0, 0, 255}));
    EXPECT_EQ(renderer_.lastStats().masked, 1);
}
