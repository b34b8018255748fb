/*
 * Edits a UTF-8 string one code point at a time and keeps a label and a placeholder in step with
 * it. Text set from code passes through Filter and typed text through Append, and both test a
 * character against the result built so far. An edit begins in ActivateInputField, which saves the
 * text for Escape, and ends in DeactivateInputField or in a submit that starts the next edit.
 * ProcessFocusedInput drives the edit and does nothing without focus.
 */
#include "engine/ui/InputField.h"

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

#include <string_view>

namespace engine::ui {

namespace {
constexpr std::string_view kEmailSpecials = "!#$%&'*+-/=?^_`{|}~";

bool IsAsciiAlnum(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}
}  // namespace

bool InputField::IsValidCharacter(ContentType type, std::string_view current, char32_t c) {
    if (c == U'\n' || c == U'\r' || c == 0xFFFD || c < 0x20) return false;
    if (type == ContentType::Standard || type == ContentType::Password) return true;
    // E-mail: ASCII letters, digits and the address specials; one '@'; no two dots in a row.
    if (IsAsciiAlnum(c)) return true;
    if (c == U'@') return current.find('@') == std::string_view::npos;
    // A dot needs a character before it that is not a dot, so it can't come first.
    if (c == U'.') return !current.empty() && current.back() != '.';
    // The range test must come before the cast: cut down to a char, U+0121 would become 0x21 and
    // pass as '!'.
    return c < 0x80 && kEmailSpecials.find(static_cast<char>(c)) != std::string_view::npos;
}

bool InputField::Accepts(std::string_view current, char32_t c) const {
    if (multiLine_ && (c == U'\n' || c == U'\r')) return true;
    return IsValidCharacter(contentType_, current, c);
}

// Rejected characters are skipped and don't count towards the limit. Since the rule looks at `out`
// rather than `value`, an e-mail "a..b" becomes "a.b".
std::string InputField::Filter(std::string_view value) const {
    std::string out;
    size_t count = 0;
    for (size_t i = 0, length = 0; i < value.size(); i += length) {
        if (characterLimit_ > 0 && count >= static_cast<size_t>(characterLimit_)) break;
        const char32_t c = DecodeUtf8(value, i, length);
        if (!Accepts(out, c)) continue;
        out.append(value.substr(i, length));
        ++count;
    }
    return out;
}

void InputField::SetText(std::string_view value) {
    // The filtered copy is complete before text_ changes, so `value` may be a view of text_
    // itself, as in the two setters below.
    std::string filtered = Filter(value);
    if (filtered == text_) return;
    text_ = std::move(filtered);
    Changed();
}

void InputField::SetTextWithoutNotify(std::string_view value) {
    text_ = Filter(value);
    UpdateLabel();
}

void InputField::SetContentType(ContentType type) {
    contentType_ = type;
    SetText(text_);
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    // Filtering again cuts from the end: with a limit of 3, "hello" becomes "hel" and
    // onValueChanged is raised.
    SetText(text_);
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = text;
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* graphic) {
    placeholder_ = graphic;
    UpdateLabel();
}

void InputField::Changed() {
    UpdateLabel();
    onValueChanged.Invoke(text_);
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent_.get()) {
        // With rich text off, markup typed by the user is shown as plain characters.
        label->SetRichText(false);
        label->SetText(contentType_ == ContentType::Password ? std::string(CountCodePoints(text_), '*') : text_);
    }
    if (Graphic* graphic = placeholder_.get()) graphic->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || readOnly_) return;
    // From a submit handler: the edit that just ended starts again instead of losing the focus.
    if (focused_) {
        if (submitting_) reactivated_ = true;
        return;
    }
    focused_ = true;
    originalText_ = text_;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a handler that calls this method again returns at once instead
    // of raising onEndEdit twice.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

// Builds on a copy of the whole text, so the '@', dot and limit checks include what is already
// there, and a chunk raises onValueChanged at most once.
void InputField::Append(std::string_view typed) {
    std::string next = text_;
    size_t count = CountCodePoints(next);
    for (size_t i = 0, length = 0; i < typed.size(); i += length) {
        const char32_t c = DecodeUtf8(typed, i, length);
        if (characterLimit_ > 0 && count >= static_cast<size_t>(characterLimit_)) break;
        if (!Accepts(next, c)) continue;
        next.append(typed.substr(i, length));
        ++count;
    }
    if (next == text_) return;
    text_ = std::move(next);
    Changed();
}

void InputField::ProcessFocusedInput(const std::vector<std::string>& typed) {
    if (!focused_) return;
    // Typed text goes in before the keys are read, so a Return in the same frame submits it too.
    for (const std::string& chunk : typed) Append(chunk);
    if (Input::KeyDown(KeyCode::Backspace) && !text_.empty()) {
        // Back to the start of the last code point.
        size_t last = 0;
        for (size_t i = 0, length = 0; i < text_.size(); i += length) {
            last = i;
            DecodeUtf8(text_, i, length);
        }
        // In "aé" the last code point starts at byte 1, so both bytes of the "é" go and the string
        // stays valid UTF-8.
        text_.erase(last);
        Changed();
    }
    if (Input::KeyDown(KeyCode::Escape)) {
        if (text_ != originalText_) {
            text_ = originalText_;
            Changed();
        }
        DeactivateInputField();
        return;
    }
    if (Input::KeyDown(KeyCode::Return) || Input::KeyDown(KeyCode::KeypadEnter)) {
        if (multiLine_) {
            Append("\n");
            return;
        }
        submitting_ = true;
        reactivated_ = false;
        onSubmit.Invoke(text_);
        submitting_ = false;
        if (!reactivated_) {
            DeactivateInputField();
            return;
        }
        // The field keeps its focus here, so the finished edit is reported directly. Taking
        // originalText_ afterwards includes changes made by the handlers, and a later Escape
        // returns to this point.
        onEndEdit.Invoke(text_);
        originalText_ = text_;
    }
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnSubmit() {
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
    Selectable::OnDeselect();
}

void InputField::OnCreated() {
    Selectable::OnCreated();
    UpdateLabel();
}

}  // namespace engine::ui
