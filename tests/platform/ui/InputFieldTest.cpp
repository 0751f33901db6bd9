// The input field: typed text through the frame's input, content types, the character limit,
// selection, and the events of editing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestScene.h"

using namespace Engine;

namespace {

// Builds a field with a text and a hint below it and logs its notices as "<kind>:<text>", so one
// comparison covers their order and their content.
class InputFieldTest : public Tovela::Test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Canvas* canvas = OverlayCanvas();
        Image* box = Box(canvas, "field", {100, 100, 400, 60});
        field_ = box->gameObject()->AddComponent<InputField>();
        label_ = RectTransform::Create("text", box->transform())->gameObject()->AddComponent<Text>();
        // Presses then hit the box's own image and not the text lying over it.
        label_->raycastTarget = false;
        hint_ = RectTransform::Create("hint", box->transform())->gameObject()->AddComponent<Text>();
        hint_->raycastTarget = false;
        field_->textComponent = label_;
        field_->placeholder = hint_;
        field_->onValueChanged.Add([this](std::string s) { events_.push_back("changed:" + s); });
        field_->onEndEdit.Add([this](std::string s) { events_.push_back("end:" + s); });
        field_->onSubmit.Add([this](std::string s) { events_.push_back("submit:" + s); });
        Frames(1);
    }
    // The whole string is handed over at once and handled in a single frame, control characters
    // included.
    void Type(const std::string& s) {
        Input::InjectText(s);
        Frames(1);
    }

    InputField* field_ = nullptr;
    Text* label_ = nullptr;
    Text* hint_ = nullptr;
    // Hides the base fixture's events_, which is the event system; in these tests the name means
    // the log of notices.
    std::vector<std::string> events_;
};

}  // namespace

TEST_F(InputFieldTest, ContentTypesTakeOnlyTheirCharacters) {
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* text;
        const char* shown;
    };
    // A minus counts only at the start, and a second point, a second @ or the second of two dots
    // in a row is dropped. Names lose leading spaces, get their capitals set and keep one
    // apostrophe. Password and Pin store the real text but show one star per character.
    const Case cases[] = {
        {InputField::ContentType::Standard, "ab\bc 好", "ac 好", "ac 好"},
        {InputField::ContentType::IntegerNumber, "-1a2-3", "-123", "-123"},
        {InputField::ContentType::DecimalNumber, "-1.2.3,4", "-1.234", "-1.234"},
        {InputField::ContentType::Alphanumeric, "a_b 1!", "ab1", "ab1"},
        {InputField::ContentType::Name, "  joHN o'nEil''", "John O'neil", "John O'neil"},
        {InputField::ContentType::EmailAddress, "ana@b@x..y z", "ana@bx.yz", "ana@bx.yz"},
        {InputField::ContentType::Password, "s3cret", "s3cret", "******"},
        {InputField::ContentType::Pin, "12a-34", "1234", "****"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The field is shared by all rows, so the text is emptied before the new type applies.
        field_->SetTextWithoutNotify("");
        field_->SetContentType(c.type);
        field_->ActivateInputField();
        Frames(1);
        Type(c.typed);
        EXPECT_EQ(field_->text(), c.text);
        EXPECT_EQ(label_->text(), c.shown);
        field_->DeactivateInputField();
    }
}

TEST_F(InputFieldTest, ClickingFocusesTypingReplacesTheSelectionAndEnterSubmits) {
    field_->SetText("old");
    // Drops whatever setting the text has logged, so the list at the end holds only the user's
    // edits.
    events_.clear();
    EXPECT_FALSE(hint_->gameObject()->activeSelf());
    Type("ignored");  // not focused yet
    EXPECT_EQ(field_->text(), "old");
    Tap({300, 130});
    ASSERT_TRUE(field_->isFocused());
    EXPECT_EQ(field_->selectedText(), "old");  // everything selected on focus
    // The first letter replaces the selected "old"; the backspace then removes the w, which is
    // typed again. All of it falls into one frame, so only one change is reported.
    Type("new\bw");
    EXPECT_EQ(field_->text(), "new");
    EXPECT_EQ(field_->caretPosition(), 3);
    Type("\n");
    EXPECT_FALSE(field_->isFocused());
    EXPECT_EQ(events_, (std::vector<std::string>{"changed:new", "submit:new", "end:new"}));
}

TEST_F(InputFieldTest, EscapePutsTheTextBackAndAPressElsewhereEndsEditing) {
    field_->SetTextWithoutNotify("keep");
    field_->ActivateInputField();
    Frames(1);
    Type("gone");
    EXPECT_EQ(field_->text(), "gone");
    // Escape restores the text from when editing began.
    Type("\x1b");
    EXPECT_EQ(field_->text(), "keep");
    EXPECT_FALSE(field_->isFocused());

    events_.clear();
    field_->ActivateInputField();
    // Clears the selection made on focus; otherwise the "!" would replace "keep".
    field_->MoveTextEnd(false);
    Frames(1);
    Type("!");
    Tap({900, 1500});  // somewhere else
    EXPECT_FALSE(field_->isFocused());
    // Leaving by a press elsewhere ends the edit without a submit.
    EXPECT_EQ(events_, (std::vector<std::string>{"changed:keep!", "end:keep!"}));
}

TEST_F(InputFieldTest, TheLimitMultipleLinesAndReadOnly) {
    field_->SetCharacterLimit(5);
    field_->ActivateInputField();
    Frames(1);
    Type("abcdefgh");
    EXPECT_EQ(field_->text(), "abcde");
    // A lower limit cuts the existing text at once, not just later typing.
    field_->SetCharacterLimit(3);
    EXPECT_EQ(field_->text(), "abc");

    // Zero means no limit: the next text has 5 characters, more than the 3 allowed before.
    field_->SetCharacterLimit(0);
    field_->lineType = InputField::LineType::MultiLineNewline;
    field_->MoveTextEnd(false);
    // In this line type a newline is inserted and does not submit, so the field stays focused.
    // Delete works forward and finds nothing at the end of the text; from position 0 it removes
    // the "a".
    Type("\nd\x7f");
    EXPECT_EQ(field_->text(), "abc\nd");
    EXPECT_TRUE(field_->isFocused());
    field_->SetCaretPosition(0);
    Type("\x7f");
    EXPECT_EQ(field_->text(), "bc\nd");
    field_->readOnly = true;
    // Neither letters nor backspace get through, while code can still replace the text, as the
    // next call does.
    Type("zz\b");
    EXPECT_EQ(field_->text(), "bc\nd");
    field_->SetTextWithoutNotify("");
    EXPECT_TRUE(hint_->gameObject()->activeSelf());
}
