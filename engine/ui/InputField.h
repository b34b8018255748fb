#pragma once

#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <string_view>

namespace engine::ui {

class Graphic;
class Text;

// A single-line text entry. Selecting it by the pointer or submitting it focuses it; while
// focused, the event system hands it typed text and keys: Backspace deletes the last character,
// Return or keypad Enter submits (onSubmit, then onEndEdit, and the focus ends unless an onSubmit
// handler activated the field again, which starts a new edit), Escape restores
// the text it had when focused (onEndEdit). Losing the selection ends the edit (onEndEdit).
// Every accepted character passes the content type's rule and the character limit (0: none),
// typed or set through SetText; line breaks are dropped.
class InputField : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    // Password: any character, shown as one '*' each.
    enum class ContentType { Standard, EmailAddress, Password };

    // Handlers get the field's text; they run on the main thread inside the event system's frame
    // hook or inside the call that changed the text.
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Event<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    // Filters, then raises onValueChanged when the text changed.
    void SetText(std::string_view value);
    void SetTextWithoutNotify(std::string_view value);
    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType type);
    // In characters (code points).
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);
    // Multi-line: line breaks are kept and Return adds one instead of submitting.
    bool multiLine() const { return multiLine_; }
    void SetMultiLine(bool value) { multiLine_ = value; }
    bool readOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

    // The label that shows the text, and the graphic shown instead while the text is empty.
    Text* textComponent() const { return textComponent_.get(); }
    void SetTextComponent(Text* text);
    Graphic* placeholder() const { return placeholder_.get(); }
    void SetPlaceholder(Graphic* graphic);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    // While focused: text typed since the last frame, then this frame's keys (the event system
    // calls this each frame instead of sending navigation).
    void ProcessFocusedInput(const std::vector<std::string>& typed);

    // Whether `c` may follow `current` under the content type.
    static bool IsValidCharacter(ContentType type, std::string_view current, char32_t c);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit() override;
    void OnDeselect() override;
    void OnCreated() override;

private:
    std::string Filter(std::string_view value) const;
    bool Accepts(std::string_view current, char32_t c) const;
    void Append(std::string_view typed);
    void Changed();
    void UpdateLabel();

    std::string text_;
    ContentType contentType_ = ContentType::Standard;
    bool multiLine_ = false;
    int characterLimit_ = 0;
    bool readOnly_ = false;
    bool submitting_ = false;
    bool reactivated_ = false;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    bool focused_ = false;
    std::string originalText_;
};

}  // namespace engine::ui
