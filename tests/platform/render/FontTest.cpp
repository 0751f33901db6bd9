/*
 * Measures and draws labels to check which font a text ends up with, how markup becomes
 * per-character styles and how a size is chosen for a box. Fonts come from loaded asset bundles or
 * from a default folder, both reached through static calls, so the fixture unloads the bundles and
 * restores the folder after each test. With a real font, preferred widths are compared with each
 * other rather than with fixed numbers. Log captures check that a fallback is reported once,
 * however many labels meet it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "RenderTestScene.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/engine/Log.h"
#include "platform/media/FontLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

using namespace Engine;

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Log lines that contain `part`.
size_t Logged(Log::Capture& log, const std::string& part) {
    // Adds one for each matching line, however often the text occurs within it.
    size_t n = 0;
    for (const LogLine& l : log->Lines()) n += l.text.find(part) != std::string::npos;
    return n;
}

class FontTest : public Tovela::Test::RenderTest {
protected:
    void TearDown() override {
        // Bundles and the font folder outlive a test: a bundle left loaded could still answer a
        // font name, and a folder left on a missing path would take the default font from later
        // tests.
        AssetBundle::UnloadAllAssetBundles(true);
        FontLibrary::SetDefaultFontFolder(folder_);
        RenderTest::TearDown();
    }

    Text* Label(const std::string& text, const std::string& font = "Arial", int size = 20) {
        auto* rt = RectTransform::Create("Label", OverlayCanvas()->transform());
        rt->SetSizeDelta({200, 100});
        auto* t = rt->gameObject()->AddComponent<Text>();
        t->font = font;
        t->fontSize = size;
        t->SetText(text);
        return t;
    }

    // Read while the fixture is constructed, before a test body can change the folder, so TearDown
    // has the earlier value to put back.
    const std::string folder_ = FontLibrary::defaultFontFolder();
};

}  // namespace

TEST_F(FontTest, ALabelTakesTheFontOfABundleByNameAndABrokenOneFallsBackToTheDefault) {
    BundleWriter w("fonts");
    w.AddAsset("assets/fonts/Mono.ttf", AssetKind::TextAsset, FileBytes(folder_ + "/DejaVuSansMono.ttf"));
    std::vector<uint8_t> broken = FileBytes(folder_ + "/DejaVuSans.ttf");
    broken.resize(600);  // the tables it names are cut off
    w.AddAsset("assets/fonts/Broken.ttf", AssetKind::TextAsset, broken);
    std::string error;
    const std::string path = (root_ / "fonts.bundle").string();
    ASSERT_TRUE(w.WriteToFile(path, &error)) << error;
    ASSERT_NE(AssetBundle::LoadFromFile(path), nullptr);
    // Capture starts after the bundle has loaded, so the refusal counted below has to come from
    // using the font.
    Log::Capture log;

    // Monospaced: narrow and wide letters advance alike; the default font is proportional.
    const float monoNarrow = Label("iiii", "mono")->preferredWidth(), monoWide = Label("WWWW", "Mono")->preferredWidth();
    EXPECT_NEAR(monoNarrow, monoWide, 0.01f);
    const float narrow = Label("iiii", "Broken")->preferredWidth(), wide = Label("WWWW", "Broken")->preferredWidth();
    // A monospaced font would give a ratio of 1, so less than half shows that the default font
    // took over.
    EXPECT_LT(narrow, wide * 0.5f);
    EXPECT_EQ(Logged(log, "font \"assets/fonts/Broken.ttf\" is not drawn"), 1u);  // refused once
    // The bundle's font draws.
    Label("WWWW", "Mono");
    Frame f = Draw();
    // Five labels of four letters exist by now, including the two that fell back, which gives 20
    // glyphs.
    EXPECT_EQ(renderer_.lastStats().glyphs, 4 * 5);

    // Gone with its bundle.
    AssetBundle::UnloadAllAssetBundles(true);
    EXPECT_LT(Label("iiii", "Mono")->preferredWidth(), monoNarrow * 0.6f);
}

TEST_F(FontTest, WithoutAnyFontTextFallsBackToFixedMetricsAndIsNotDrawn) {
    FontLibrary::SetDefaultFontFolder((root_ / "no-fonts").string());
    Log::Capture log;
    Text* label = Label("Hello");
    // Five characters at half of 20 px each: 5 * 10 = 50.
    EXPECT_FLOAT_EQ(label->preferredWidth(), 50);  // half an em a narrow character
    EXPECT_FLOAT_EQ(label->preferredHeight(), 20);
    Draw();
    EXPECT_EQ(renderer_.lastStats().labels, 1);
    EXPECT_EQ(renderer_.lastStats().glyphs, 0);
    EXPECT_EQ(Logged(log, "the default font is missing"), 1u);
}

TEST_F(FontTest, MarkupSetsStylesThatNestAndSizesThatGrowTheirLine) {
    const TextMarkup m = TextLayout::Parse("a<b>b<color=#ff0000>c</b>d</color><size=40>e</size><color=nope>f</color>", true);
    ASSERT_EQ(TextLayout::EncodeUtf8(m.visible), "abcdef");
    auto style = [&](size_t i) { return m.styles[m.styleOfChar[i]]; };
    EXPECT_FALSE(style(0).bold);
    EXPECT_TRUE(style(1).bold);
    EXPECT_TRUE(style(2).bold && style(2).hasColor && style(2).color == Color(1, 0, 0));
    // The bold tag closes while the colour is still open, so "d" loses only the bold: a closing
    // tag ends its own kind, not the latest one opened.
    EXPECT_TRUE(!style(3).bold && style(3).hasColor);
    EXPECT_EQ(style(4).size, 40);
    EXPECT_FALSE(style(5).hasColor);  // a colour it cannot read changes nothing

    TextLayout::Settings s;
    s.fontSize = 20;
    const float plain = TextLayout::PreferredSize(TextLayout::Parse("ab", true), s).y;
    const float grown = TextLayout::PreferredSize(TextLayout::Parse("a<size=40>b</size>", true), s).y;
    EXPECT_NEAR(grown, plain * 2, 0.5f);
    // Bold is wider than regular.
    EXPECT_GT(TextLayout::PreferredSize(TextLayout::Parse("<b>Win</b>", true), s).x,
              TextLayout::PreferredSize(TextLayout::Parse("Win", true), s).x);
}

TEST_F(FontTest, BestFitShrinksTheSizeUntilTheTextFits) {
    Text* label = Label("Congratulations on the big win tonight", "Arial", 40);
    label->rectTransform()->SetSizeDelta({150, 60});
    TextLayout::Settings s = label->LayoutSettings();
    const TextMarkup m = TextLayout::Parse(label->text(), true);
    EXPECT_LT(TextLayout::Arrange(m, s).lineCount, 4);  // truncated at 40 px

    label->resizeTextForBestFit = true;
    // The settings are a copy, so they are fetched again after the flag changes; the parsed markup
    // does not depend on them and is reused.
    s = label->LayoutSettings();
    const TextArrangement fit = TextLayout::Arrange(m, s);
    EXPECT_LT(fit.fontSize, 40);
    EXPECT_GE(fit.fontSize, 10);
    EXPECT_EQ(fit.chars.size(), m.visible.size());  // every character shown
    for (const TextGlyph& g : fit.chars) EXPECT_LE(g.box.xMax(), 150.5f);
    // One size larger would not fit.
    s.bestFit = false;
    // Best fit has to be off here, or the layout would pick its own size again. If 16 had been
    // chosen, 17 must already lose characters.
    s.fontSize = fit.fontSize + 1;
    EXPECT_LT(TextLayout::Arrange(m, s).chars.size(), m.visible.size());
}
