// A text input field: the text, a caret and a selection, a content type that decides which
// characters are taken, a character limit, and the events of editing. Nothing reads a keyboard:
// while the field is focused, the text typed in a frame (Input::InjectText, the player's
// `type` events) arrives through `Input::inputString()` like keys would, with these controls:
//
//   "\b"      backspace: deletes the selection, or the character before the caret
//   "\x7f"    delete: the selection, or the character after the caret
//   "\n" "\r" enter: a new line in a multi-line field that takes new lines, else submits
//             (onSubmit, then onEndEdit) and ends editing
//   "\x1b"    escape: puts back the text the field had when it was focused and ends editing
//
// A click focuses the field (selecting everything with `onFocusSelectAll`); a press anywhere
// else, or DeactivateInputField, ends editing with onEndEdit. Only one field is focused at a
// time. `textComponent` shows the text (asterisks for passwords and pins) and `placeholder`
// shows while it is empty.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Engine {

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType {
        Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4, Name = 5,
        EmailAddress = 6, Password = 7, Pin = 8, Custom = 9,
    };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
    enum class CharacterValidation { None = 0, Integer = 1, Decimal = 2, Alphanumeric = 3, Name = 4, EmailAddress = 5, Digits = 6 };
    enum class InputType { Standard = 0, AutoCorrect = 1, Password = 2 };

    static void Reflect(TypeBuilder<InputField>& b) {
        b.Base<Selectable>()
            .Field("textComponent", &InputField::textComponent)
            .Field("placeholder", &InputField::placeholder)
            .Property("text", &InputField::text, &InputField::SetTextWithoutNotify)
            .Property("contentType", &InputField::contentType, &InputField::SetContentType)
            .Field("lineType", &InputField::lineType)
            .Field("characterValidation", &InputField::characterValidation)
            .Field("inputType", &InputField::inputType)
            .Property("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit)
            .Field("readOnly", &InputField::readOnly)
            .Field("onFocusSelectAll", &InputField::onFocusSelectAll);
    }

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    LineType lineType = LineType::SingleLine;
    CharacterValidation characterValidation = CharacterValidation::None;
    InputType inputType = InputType::Standard;
    bool readOnly = false;
    bool onFocusSelectAll = true;
    char32_t asteriskChar = U'*';

    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    Event<std::string> onSubmit;
    // Asked for every typed character that passed the content type: the character to insert,
    // or 0 to refuse it.
    std::function<char32_t(const std::string& text, int charIndex, char32_t addedChar)> onValidateInput;

    std::string text() const;
    // Kept to the character limit; fires onValueChanged when the text changes.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    ContentType contentType() const { return contentType_; }
    // Sets the line type, validation and input type that go with it (Custom leaves them).
    void SetContentType(ContentType type);
    int characterLimit() const { return limit_; }
    // 0 is no limit; a shorter limit cuts the text.
    void SetCharacterLimit(int limit);
    bool multiLine() const { return lineType != LineType::SingleLine; }

    bool isFocused() const;
    void ActivateInputField();
    void DeactivateInputField();
    static InputField* focused();

    // Character positions (not bytes), 0 .. length.
    int caretPosition() const { return focus_; }
    void SetCaretPosition(int pos);
    int selectionAnchorPosition() const { return anchor_; }
    int selectionFocusPosition() const { return focus_; }
    void SetSelection(int anchor, int focus);
    void SelectAll() { SetSelection(0, length()); }
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    std::string selectedText() const;
    int length() const { return static_cast<int>(text_.size()); }

    // What the label shows: the text, or asterisks for passwords.
    std::string displayText() const;
    // Handles typed text as the frame's input would (see the file comment).
    void ProcessTyped(std::string_view typed);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void Start() override { UpdateLabel(); }
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    // The character to insert, or 0 when the content type refuses it at `pos`.
    char32_t Validate(const std::u32string& text, int pos, char32_t c) const;
    void Insert(char32_t c);
    void DeleteSelection();
    bool HasSelection() const { return anchor_ != focus_; }
    void Changed();
    void UpdateLabel();
    void EndEdit();

    std::u32string text_;
    std::u32string original_;
    ContentType contentType_ = ContentType::Standard;
    int limit_ = 0;
    int anchor_ = 0;
    int focus_ = 0;
    bool pressedThisFrame_ = false;
    bool focused_ = false;
    long long activatedFrame_ = -1;
};

}  // namespace Engine
