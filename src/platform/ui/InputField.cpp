/*
 * Turns typed text into edits of a buffer of code points with a caret and a selection, and raises
 * the editing events. Update hands the frame's text to ProcessTyped, which edits through Insert
 * and DeleteSelection; Insert asks Validate about each character. Changed refreshes the label
 * before it fires onValueChanged, and EndEdit drops the focus before it fires onEndEdit. A
 * process-wide reference holds the focused field, so activating one field first ends editing in
 * another. LateUpdate ends editing when the frame had a press that this field did not receive.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cwctype>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Input.h"
#include "platform/ui/TextLayout.h"

namespace Engine {

namespace {

Ref<InputField>& Focused() {
    static Ref<InputField> f;
    return f;
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
// Beyond ASCII the answer comes from iswalpha and so depends on the current C locale.
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || (c > 0x7f && std::iswalpha(static_cast<wint_t>(c))); }

// Changes only ASCII letters, which lie 32 apart (a is 97, A is 65); other letters pass through as
// they are.
char32_t Upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; }
char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

}  // namespace

std::string InputField::text() const { return TextLayout::EncodeUtf8(text_); }

// The cut comes before the comparison: with a limit of 3 and the text "abc", setting "abcd"
// changes nothing and fires no event. Validation applies to typed characters, not to text set
// here.
void InputField::SetText(const std::string& value) {
    std::u32string t = TextLayout::DecodeUtf8(value);
    if (limit_ > 0 && static_cast<int>(t.size()) > limit_) t.resize(static_cast<size_t>(limit_));
    if (t == text_) return;
    text_ = std::move(t);
    anchor_ = std::min(anchor_, length());
    focus_ = std::min(focus_, length());
    Changed();
}

// Reflect uses this as the setter of "text", so setting the property that way does not fire
// onValueChanged.
void InputField::SetTextWithoutNotify(const std::string& value) {
    text_ = TextLayout::DecodeUtf8(value);
    if (limit_ > 0 && length() > limit_) text_.resize(static_cast<size_t>(limit_));
    anchor_ = std::min(anchor_, length());
    focus_ = std::min(focus_, length());
    UpdateLabel();
}

// Text already in the field is not checked against the new type; only characters typed later are.
void InputField::SetContentType(ContentType type) {
    contentType_ = type;
    switch (type) {
        case ContentType::Standard: characterValidation = CharacterValidation::None; inputType = InputType::Standard; break;
        case ContentType::Autocorrected: characterValidation = CharacterValidation::None; inputType = InputType::AutoCorrect; break;
        case ContentType::IntegerNumber: characterValidation = CharacterValidation::Integer; break;
        case ContentType::DecimalNumber: characterValidation = CharacterValidation::Decimal; break;
        case ContentType::Alphanumeric: characterValidation = CharacterValidation::Alphanumeric; break;
        case ContentType::Name: characterValidation = CharacterValidation::Name; break;
        case ContentType::EmailAddress: characterValidation = CharacterValidation::EmailAddress; break;
        case ContentType::Password: characterValidation = CharacterValidation::None; inputType = InputType::Password; break;
        case ContentType::Pin: characterValidation = CharacterValidation::Digits; inputType = InputType::Password; break;
        case ContentType::Custom: return;
    }
    if (type != ContentType::Standard && type != ContentType::Autocorrected) {
        lineType = LineType::SingleLine;
        // Clears a Password input type left by an earlier content type, which would otherwise keep
        // showing asterisks. Password and Pin have just set their own in the switch.
        if (type != ContentType::Password && type != ContentType::Pin) inputType = InputType::Standard;
    }
    UpdateLabel();
}

// A negative limit becomes 0, meaning none. Setting 3 on "hello" leaves "hel" and pulls a caret at
// 5 back to 3; the event fires only when something was cut.
void InputField::SetCharacterLimit(int limit) {
    limit_ = std::max(0, limit);
    if (limit_ > 0 && length() > limit_) {
        text_.resize(static_cast<size_t>(limit_));
        anchor_ = std::min(anchor_, length());
        focus_ = std::min(focus_, length());
        Changed();
    }
}

bool InputField::isFocused() const { return focused_; }

InputField* InputField::focused() { return Focused().Get(); }

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // The other field finishes first, so its onEndEdit runs before this field takes the focus.
    if (InputField* other = Focused().Get(); other && other != this) other->DeactivateInputField();
    Focused() = this;
    // Activating a field that is already focused keeps the earlier copy, so escape still returns
    // to the text from when editing began.
    if (!focused_) original_ = text_;
    focused_ = true;
    activatedFrame_ = Time::frameCount();
    if (onFocusSelectAll) SelectAll();
    else SetSelection(length(), length());
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    EndEdit();
}

// The state is cleared before the event, so a handler that calls DeactivateInputField returns at
// once instead of firing onEndEdit again. The selection collapses to the caret.
void InputField::EndEdit() {
    focused_ = false;
    if (Focused().Get() == this) Focused() = nullptr;
    anchor_ = focus_;
    onEndEdit.Invoke(text());
}

void InputField::SetCaretPosition(int pos) { SetSelection(pos, pos); }

void InputField::SetSelection(int anchor, int focus) {
    anchor_ = std::clamp(anchor, 0, length());
    focus_ = std::clamp(focus, 0, length());
}

// With `shift` the anchor stays put and only the caret moves, which extends the selection.
void InputField::MoveTextStart(bool shift) { SetSelection(shift ? anchor_ : 0, 0); }

void InputField::MoveTextEnd(bool shift) { SetSelection(shift ? anchor_ : length(), length()); }

// A selection may run backwards: anchor 5 and focus 2 give the three characters from 2 to 4.
std::string InputField::selectedText() const {
    const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
    return TextLayout::EncodeUtf8(text_.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

// Shows one asterisk per code point, not per UTF-8 byte.
std::string InputField::displayText() const {
    if (inputType == InputType::Password) return TextLayout::EncodeUtf8(std::u32string(text_.size(), asteriskChar));
    return text();
}

// `t` is the text without the selection, and `pos` is where `c` would go in. The result may differ
// from `c`, since names have their case adjusted.
char32_t InputField::Validate(const std::u32string& t, int pos, char32_t c) const {
    const bool hasMinus = t.find(U'-') != std::u32string::npos;
    switch (characterValidation) {
        case CharacterValidation::None: return c;
        case CharacterValidation::Digits: return IsDigit(c) ? c : 0;
        case CharacterValidation::Integer:
            // A digit at position 0 would land in front of the minus sign, so it is refused there.
            if (IsDigit(c)) return pos == 0 && hasMinus ? 0 : c;
            return c == U'-' && pos == 0 && !hasMinus ? c : 0;
        case CharacterValidation::Decimal:
            if (IsDigit(c)) return pos == 0 && hasMinus ? 0 : c;
            if (c == U'-') return pos == 0 && !hasMinus ? c : 0;
            if (c == U'.' || c == U',') {
                // Dot and comma both count as the one decimal separator, so "1.5" takes no comma.
                if (t.find(U'.') != std::u32string::npos || t.find(U',') != std::u32string::npos) return 0;
                return pos == 0 && hasMinus ? 0 : c;
            }
            return 0;
        case CharacterValidation::Alphanumeric: return IsDigit(c) || IsAsciiLetter(c) ? c : 0;
        case CharacterValidation::Name: {
            const char32_t before = pos > 0 ? t[static_cast<size_t>(pos - 1)] : U' ';
            // The start of the text counts as following a space, so "john SMITH" becomes "John
            // Smith". A letter after an apostrophe is lowered.
            if (IsLetter(c)) return before == U' ' ? Upper(c) : Lower(c);
            if (c == U' ') return pos > 0 && before != U' ' && before != U'\'' ? c : 0;
            if (c == U'\'') return pos > 0 && before != U' ' && before != U'\'' && t.find(U'\'') == std::u32string::npos ? c : 0;
            return 0;
        }
        case CharacterValidation::EmailAddress: {
            if (IsDigit(c) || IsAsciiLetter(c)) return c;
            if (c == U'@') return t.find(U'@') == std::u32string::npos ? c : 0;
            static const std::u32string specials = U"!#$%&'*+-/=?^_`{|}~";
            if (specials.find(c) != std::u32string::npos) return c;
            if (c == U'.') {
                const char32_t before = pos > 0 ? t[static_cast<size_t>(pos - 1)] : U' ';
                const char32_t after = pos < static_cast<int>(t.size()) ? t[static_cast<size_t>(pos)] : U' ';
                // Looks at both neighbours, so no two dots end up side by side even when typing in
                // the middle of the text.
                return before != U'.' && after != U'.' ? c : 0;
            }
            return 0;
        }
    }
    return 0;
}

void InputField::DeleteSelection() {
    const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
    text_.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
    anchor_ = focus_ = a;
}

// Works on a copy, so a refused character leaves both the text and the selection as they were.
void InputField::Insert(char32_t c) {
    // What the character would replace goes first, so validation sees the text it joins.
    std::u32string without = text_;
    const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
    without.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
    // Counted after the selection is removed: with a limit of 3, "abc" with "b" selected has 2
    // characters left and takes a replacement.
    if (limit_ > 0 && static_cast<int>(without.size()) >= limit_) return;
    char32_t v = Validate(without, a, c);
    // The callback runs last and gets the character after any change of case; what it returns is
    // inserted without another check.
    if (v && onValidateInput) v = onValidateInput(TextLayout::EncodeUtf8(without), a, v);
    if (!v) return;
    text_ = std::move(without);
    text_.insert(text_.begin() + a, v);
    anchor_ = focus_ = a + 1;
}

void InputField::ProcessTyped(std::string_view typed) {
    if (!focused_ || typed.empty()) return;
    // Kept so that a call fires onValueChanged at most once, and only for a net change: "x"
    // followed by a backspace at the caret fires nothing.
    const std::u32string before = text_;
    for (char32_t c : TextLayout::DecodeUtf8(std::string(typed))) {
        if (c == U'\x1b') {
            text_ = original_;
            anchor_ = focus_ = length();
            // Compared with the text at the start of this call, not with `original_`: the event is
            // due only if the restored text differs from that.
            if (text_ != before) Changed();
            EndEdit();
            return;
        }
        if (c == U'\n' || c == U'\r') {
            if (lineType == LineType::MultiLineNewline) {
                if (!readOnly) Insert(U'\n');
                continue;
            }
            // Edits made earlier in the same call are announced before onSubmit. Whatever follows
            // the enter is dropped, as editing ends here.
            if (text_ != before) Changed();
            onSubmit.Invoke(text());
            EndEdit();
            return;
        }
        // Placed after escape and enter, so a read-only field can still submit or be left with
        // them.
        if (readOnly) continue;
        if (c == U'\b') {
            if (HasSelection()) DeleteSelection();
            else if (focus_ > 0) {
                text_.erase(static_cast<size_t>(focus_ - 1), 1);
                anchor_ = focus_ = focus_ - 1;
            }
            continue;
        }
        if (c == U'\x7f') {
            if (HasSelection()) DeleteSelection();
            else if (focus_ < length()) text_.erase(static_cast<size_t>(focus_), 1);
            continue;
        }
        // Control characters not handled above are skipped, and a tab is kept only in multi-line
        // fields.
        if (c < 0x20 && c != U'\t') continue;
        if (c == U'\t' && !multiLine()) continue;
        Insert(c);
    }
    if (text_ != before) Changed();
}

void InputField::Changed() {
    UpdateLabel();
    onValueChanged.Invoke(text());
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.Get()) label->SetText(displayText());
    if (Graphic* p = placeholder.Get()) p->gameObject()->SetActive(text_.empty());
}

// Marks the press as this field's own, so that LateUpdate does not end editing because of it.
void InputField::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    pressedThisFrame_ = true;
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    if (!IsActive() || !IsInteractable()) return;
    // A click on a field already being edited drops the selection and puts the caret at the end,
    // without a new activation.
    if (focused_) {
        SetCaretPosition(length());
        return;
    }
    ActivateInputField();
}

void InputField::Update() {
    // Text typed in the frame the field was focused belongs to whatever had the focus before.
    if (focused_ && activatedFrame_ != Time::frameCount()) ProcessTyped(Input::inputString());
}

void InputField::LateUpdate() {
    if (focused_ && !pressedThisFrame_) {
        // Any mouse button or finger going down counts as a press.
        for (const PointerInput& e : Input::frameEvents()) {
            if (e.action == PointerInput::Action::Down) {
                DeactivateInputField();
                break;
            }
        }
    }
    // Cleared every frame; otherwise one press on the field would shield it from a later press
    // elsewhere.
    pressedThisFrame_ = false;
}

// A focused field that is disabled gives up the focus and still fires onEndEdit; for an unfocused
// one the second call does nothing.
void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

}  // namespace Engine
