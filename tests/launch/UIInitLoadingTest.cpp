/*
 * Drives the loading screen directly, without launcher or update manager, and checks what its
 * widgets show after each call. Each test puts pictures in the package folder, builds the screen
 * from the fixture's document, lets two frames pass and then calls the screen's methods. Expected
 * texts come from the fixture's string table, so a change there shows up here. The stored language
 * has to be set before the screen is built. The last test needs no screen and checks a single
 * component on an object of its own.
 */
#include <gtest/gtest.h>

#include "LoadingScreenFixture.h"
#include "launch/ShowByLanguage.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Tovela::Test {
namespace {

class UIInitLoadingTest : public LaunchTest {
protected:
    // The pictures must be in the package before a screen exists, as the screen loads them from
    // there once it runs.
    void SetUp() override {
        LaunchTest::SetUp();
        WriteBytes(Package() + "/logo.png", TinyPng());
        WriteBytes(Package() + "/bg.png", TinyPng());
    }
    // The two frames let the screen start up before a test reads it. A failed build gives null,
    // which the caller has to check.
    UIInitLoading* Screen() {
        auto* ui = InstantiateLoadingScreen();
        Frames(2);
        return ui;
    }
    static std::string Label(UIInitLoading* ui) { return ui->textSliderValueShow->text(); }
};

TEST_F(UIInitLoadingTest, ByteProgressLabelPicksTheUnitByTheTotal) {
    struct Case {
        uint64_t cur, max;
        const char* label;
    };
    // A total of 1048576 is shown in MB, one byte less in KB: 1048575 / 1024 rounds to 1024.00.
    // Percentages are rounded too, not cut: 471859 of 1048576 is 44.99998 and reads 45%. A total
    // of zero counts as finished, so nothing is divided by it.
    const Case cases[] = {
        {524288, 1048576, "50%(0.50MB/1.00MB)"},
        {524288, 1048575, "50%(512.00KB/1024.00KB)"},
        {0, 2048, "0%(0.00KB/2.00KB)"},
        {471859, 1048576, "45%(0.45MB/1.00MB)"},
        {0, 0, "100%(0.00KB/0.00KB)"},
    };
    auto* ui = Screen();
    ASSERT_TRUE(ui);
    for (const auto& c : cases) {
        ui->UpdateProgress(c.cur, c.max);
        EXPECT_EQ(Label(ui), c.label) << c.cur << "/" << c.max;
    }
    EXPECT_EQ(ui->status->text(), "Downloading");
    // The float overload shows the percentage without sizes.
    ui->UpdateProgress(1.f, 100.f);
    EXPECT_EQ(Label(ui), "1%");
}

TEST_F(UIInitLoadingTest, FirstFrameShowsTheScreenWithBarTipsAndWaitingHidden) {
    auto* ui = Screen();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(ui->gameObject()->activeSelf());
    EXPECT_FALSE(ui->slider->gameObject()->activeSelf());
    EXPECT_FALSE(ui->tipsPanel->activeSelf());
    EXPECT_FALSE(ui->waiting->activeSelf());
    EXPECT_EQ(ui->BtnConfirmText->text(), "OK");
    // The pictures arrive through the resources manager and show their widgets.
    EXPECT_TRUE(RunUntil([&] { return ui->logo->gameObject()->activeSelf() && ui->bg->gameObject()->activeSelf(); }, 20));
}

TEST_F(UIInitLoadingTest, CheckUpdateMovesOnlyAnUntouchedBar) {
    auto* ui = Screen();
    ui->CheckUpdate("");
    EXPECT_FLOAT_EQ(ui->slider->value(), 0.2f);
    // A value set by someone else stays: 0.5 is not pulled back to 0.2.
    ui->slider->SetValue(0.5f);
    ui->CheckUpdate("");
    EXPECT_FLOAT_EQ(ui->slider->value(), 0.5f);
}

TEST_F(UIInitLoadingTest, ErrorPanelAfterAnUpdatePromptKeepsItsCaptionAndCancel) {
    auto* ui = Screen();
    int confirmed = 0, cancelled = 0;
    ui->UpdateAppVersion(AppVersionConfig{"2.0", true, "http://store", ""}, [&] { ++confirmed; }, [&] { ++cancelled; });
    EXPECT_TRUE(ui->tipsPanel->activeSelf());
    EXPECT_FALSE(ui->cancel->gameObject()->activeSelf());  // forced: confirm only
    EXPECT_EQ(ui->panelTips->text(), "A new version is available");
    EXPECT_EQ(ui->BtnConfirmText->text(), "Update");

    // Starts as true, so it can turn false just by the retry running while the panel is already
    // hidden.
    bool panelOpenAtRetry = true;
    ui->ShowWaiting();
    // The error takes over the open prompt: it ends the waiting display, fills the bar, and
    // replaces the message and the confirm action. The caption and the hidden cancel button remain
    // from the prompt.
    ui->UpdateError(EUpdateError::HttpUrlError, [&] { panelOpenAtRetry = ui->tipsPanel->activeSelf(); });
    EXPECT_FALSE(ui->waiting->activeSelf());
    EXPECT_FLOAT_EQ(ui->slider->value(), 1.f);
    EXPECT_EQ(ui->panelTips->text(), "Network error, please retry");
    EXPECT_EQ(ui->BtnConfirmText->text(), "Update");
    EXPECT_FALSE(ui->cancel->gameObject()->activeSelf());

    ui->confirm->onClick.Invoke();
    EXPECT_FALSE(panelOpenAtRetry);  // hidden before the retry runs
    EXPECT_FALSE(ui->tipsPanel->activeSelf());
    ui->OnClickCancel();
    EXPECT_EQ(cancelled, 1);  // the prompt's cancel callback stays stored
    // The click went to the retry, so the prompt's own confirm callback was not called.
    EXPECT_EQ(confirmed, 0);
}

TEST_F(UIInitLoadingTest, TextsFollowTheStoredLanguageAndSkipRowsTooShort) {
    Engine::PlayerPrefs::SetInt("languageid", 2);
    auto* ui = Screen();
    EXPECT_EQ(ui->languangeId, 2);
    EXPECT_EQ(ui->BtnConfirmText->text(), "Confirmar");
    // The row has one text and language 2 asks for the second, so the answer is empty and not the
    // English text.
    EXPECT_EQ(ui->Text("english_only"), "");
    // Languages count from 1, so 0 finds no text either.
    EXPECT_EQ(ui->startLanguage->GetContent("update", 0), "");
    ui->status.Reset();
    ui->SetStatus("init");  // no status widget: nothing happens
}

TEST_F(UIInitLoadingTest, ShowByLanguageWithDefaultsShowsOnlyForPortuguese) {
    // Here 0 stands for nothing stored, and the object then shows just as it does for 2. The reset
    // and the cleared preferences keep one round from leaking into the next.
    for (int stored : {0, 1, 2, 3}) {
        Engine::Runtime::Get().Reset();
        Engine::PlayerPrefs::DeleteAll();
        if (stored) Engine::PlayerPrefs::SetInt("languageid", stored);
        auto* show = Engine::GameObject::Create("flag")->AddComponent<ShowByLanguage>();
        Frames(1);
        EXPECT_EQ(show->gameObject()->activeSelf(), stored == 0 || stored == 2) << stored;
    }
}

}  // namespace
}  // namespace Tovela::Test
