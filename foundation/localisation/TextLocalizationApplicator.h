#pragma once

#include "engine/reactive/Subscription.h"
#include "foundation/localisation/ILocalizedTextTarget.h"
#include "foundation/localisation/LocalizationFontBundle.h"
#include "foundation/localisation/LocalizationManager.h"
#include "foundation/localisation/LocalizedStringComponent.h"

#include <cstdint>
#include <string>
#include <vector>

// Keeps a text element in the applied language: on every new text settings of the localisation
// manager it sets the language's font of `fontType`, that font's spacing (or the element's own
// start-up spacing for a font without configuration), then the looked-up text, so the text is laid
// out once with the right font. This one serves text placed in the game world (world-space fonts);
// UITextLocalizationApplicator serves screen-space UI text.
class TextLocalizationApplicator : public LocalizedStringComponent {
public:
    TextLocalizationApplicator() = default;

    LocalizationFontBundle::LocalizationFontType fontType = LocalizationFontBundle::LocalizationFontType::Content;
    std::vector<std::string> arguments;
    // The text element on this object (found at start); none leaves fonts and texts alone.
    ILocalizedTextTarget* textDisplay = nullptr;
    int32_t lastFontAssetHash = 0;
    FontCustomizationConfig::FontCustomizationData defaultFontCustomizationData;

    void OnStarted() override;
    void OnActivated() override;
    void OnDestroyed() override;

    void CacheCurrentSettings(ILocalizedTextTarget& text);
    engine::Task<void> UpdateAll(LocalizationManager::TextSettingsPtr textSettings);
    engine::Task<void> UpdateFont(LocalizationManager::TextSettingsPtr textSettings);
    void UpdateText(const std::string& text);
    void UpdateFontSettingsIfNeeded(ILocalizedTextTarget& target, const FontCustomizationConfig::FontCustomizationData& spacing);

protected:
    // For UITextLocalizationApplicator.
    explicit TextLocalizationApplicator(bool isWorldSpace) : isWorldSpace_(isWorldSpace) {}

private:
    void ApplyArguments();

    bool isWorldSpace_ = true;
    engine::Subscription settingsSubscription_;
    engine::EventHandle updateTextHandle_ = 0;
};
