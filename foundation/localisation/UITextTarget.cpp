/*
 * Forwards font, spacing and text calls to the UI text on the same object, which it finds on first
 * use and keeps in `text_`. The font asset is remembered here as well, because the UI text
 * receives only a file path.
 */
#include "foundation/localisation/UITextTarget.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

engine::ui::Text* UITextTarget::target() {
    // Looked up again whenever the Ref is empty, so a text added later is found by the next call.
    if (!text_) text_ = engine::Ref<engine::ui::Text>(gameObject().GetComponent<engine::ui::Text>());
    return text_.get();
}

void UITextTarget::SetFontAsset(TextFontAssetPtr font) {
    font_ = std::move(font);
    // A null font clears the remembered asset but leaves the UI text's font as it was.
    if (engine::ui::Text* text = target(); text && font_) text->SetFont(font_->file().string());
}

FontCustomizationConfig::FontCustomizationData UITextTarget::spacing() const {
    // The cast is needed because target() may fill the cached Ref.
    engine::ui::Text* text = const_cast<UITextTarget*>(this)->target();
    if (!text) return {};
    return {text->characterSpacing(), text->wordSpacing(), text->lineSpacing(), text->paragraphSpacing()};
}

void UITextTarget::SetSpacing(const FontCustomizationConfig::FontCustomizationData& spacing) {
    engine::ui::Text* text = target();
    if (!text) return;
    text->SetCharacterSpacing(spacing.characterSpacing);
    text->SetWordSpacing(spacing.wordSpacing);
    text->SetLineSpacing(spacing.lineSpacing);
    text->SetParagraphSpacing(spacing.paragraphSpacing);
}

void UITextTarget::SetText(const std::string& value) {
    if (engine::ui::Text* text = target()) text->SetText(value);
}

void UITextTarget::ForceMeshUpdate() {
    if (engine::ui::Text* text = target()) text->ForceMeshUpdate();
}
