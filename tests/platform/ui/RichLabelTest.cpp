#include "platform/ui/RichLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiTestScene.h"

using namespace Engine;

namespace {

class RichLabelTest : public Tovela::Test::UiTest {
protected:
    // A label of 200 x 100 whose lower-left corner is at screen (100, 100); font size 20 of
    // DejaVu Sans, so lines are about 23 px high.
    RichLabel* Label(const std::string& markup, TextAnchor alignment = TextAnchor::UpperLeft) {
        Canvas* canvas = OverlayCanvas();
        auto* rt = RectTransform::Create("label", canvas->transform());
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({200, 100});
        rt->SetAnchoredPosition({100, 100});
        auto* label = rt->gameObject()->AddComponent<RichLabel>();
        label->fontSize = 20;
        label->alignment = alignment;
        label->SetText(markup);
        return label;
    }
};

}  // namespace

TEST_F(RichLabelTest, MarkupGivesPlainTextAndLinks) {
    const struct {
        const char* markup;
        const char* plain;
        std::vector<RichLink> links;
    } cases[] = {
        {"Read the <link=rules>rules</link> first", "Read the rules first", {{"rules", "rules"}}},
        {"<b>Win</b> <color=#ffcc00>big</color>", "Win big", {}},
        {"<link=\"a 1\"><i>one</i></link>, <a href='b'>two</a>", "one, two", {{"a 1", "one"}, {"b", "two"}}},
        {"1 < 2 and <unknown> stays", "1 < 2 and <unknown> stays", {}},
        {"<link=x>open", "open", {{"x", "open"}}},
        {"客服<link=help>帮助</link>", "客服帮助", {{"help", "帮助"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.markup);
        RichLabel* label = Label(c.markup);
        EXPECT_EQ(label->plainText(), c.plain);
        EXPECT_EQ(label->links(), c.links);
        Object::DestroyImmediate(label->canvas()->gameObject());
    }
}

TEST_F(RichLabelTest, HitTestFindsTheLinkUnderThePoint) {
    // Measured with DejaVu Sans at 20 px, "Tap here or there " takes about 182 of the 200 px and
    // "now" does not fit after it: the line wraps before "now", so the second link runs onto the
    // second line.
    RichLabel* label = Label("Tap <link=a>here</link> or <link=b>there now</link> ok");
    const std::vector<TextGlyph> glyphs = label->LayoutGlyphs();
    ASSERT_EQ(glyphs.size(), std::string("Tap here or there now ok").size());
    EXPECT_EQ(glyphs[12].line, 0);  // "t" of "there"
    EXPECT_EQ(glyphs[18].line, 1);  // "n" of "now"
    EXPECT_NEAR(glyphs[18].box.x, 0, 0.01f);
    // The centre of a character's box on the screen (the label's corner is at 100, 100).
    auto at = [&](size_t i) { return glyphs[i].box.center() + Vector2{100, 100}; };
    RichLink link;
    struct Probe {
        Vector2 at;
        int index;
    };
    const Probe probes[] = {
        {at(4), 0},            // "h" of "here", first line
        {at(7), 0},            // "e" at its end
        {at(8), -1},           // the blank after it
        {at(12), 1},           // "t" of "there"
        {at(19), 1},           // "o" of "now", on the second line
        {at(22), -1},          // "ok"
        {{100 + 5, 120}, -1},  // below the text
        {{50, 190}, -1},       // outside the label
    };
    for (auto& p : probes) {
        SCOPED_TRACE(std::to_string(p.at.x) + "," + std::to_string(p.at.y));
        EXPECT_EQ(label->GetLinkIndexAt(p.at, nullptr), p.index);
    }
    ASSERT_TRUE(label->GetLinkAt(at(13), nullptr, link));
    EXPECT_EQ(link, (RichLink{"b", "there now"}));
    EXPECT_FALSE(label->GetLinkAt(at(8), nullptr, link));
}

TEST_F(RichLabelTest, AlignmentMovesTheLinkBoxes) {
    // "ab <link=x>cd</link>" is about 55 px of DejaVu Sans ("cd" from 31 px on), one line of
    // about 23 px, on a 200 x 100 label.
    const struct {
        TextAnchor alignment;
        Vector2 onLink;
        Vector2 offLink;
    } cases[] = {
        {TextAnchor::UpperLeft, {100 + 35, 190}, {100 + 65, 190}},
        {TextAnchor::MiddleCenter, {100 + 75 + 35, 150}, {100 + 35, 150}},
        {TextAnchor::LowerRight, {100 + 150 + 35, 110}, {100 + 150 + 35, 135}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        RichLabel* label = Label("ab <link=x>cd</link>", c.alignment);
        EXPECT_EQ(label->GetLinkIndexAt(c.onLink, nullptr), 0);
        EXPECT_EQ(label->GetLinkIndexAt(c.offLink, nullptr), -1);
        Object::DestroyImmediate(label->canvas()->gameObject());
    }
}
