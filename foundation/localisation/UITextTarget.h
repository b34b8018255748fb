#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "foundation/localisation/ILocalizedTextTarget.h"

namespace engine::ui {
class Text;
}

// Lets the localised text components drive a UI text: add it next to the engine::ui::Text it
// stands for. A font asset becomes the text's font file; spacing maps one to one. Without a text
// on its object every call is a no-op. Main thread.
class UITextTarget : public engine::Component, public ILocalizedTextTarget {
public:
    TextFontAssetPtr fontAsset() const override { return font_; }
    void SetFontAsset(TextFontAssetPtr font) override;
    FontCustomizationConfig::FontCustomizationData spacing() const override;
    void SetSpacing(const FontCustomizationConfig::FontCustomizationData& spacing) override;
    void SetText(const std::string& text) override;
    void ForceMeshUpdate() override;

private:
    engine::ui::Text* target();

    TextFontAssetPtr font_;
    engine::Ref<engine::ui::Text> text_;
};
