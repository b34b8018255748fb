#pragma once

#include "engine/localization/StringFormatter.h"
#include "foundation/localisation/ILocalizedTextTarget.h"
#include "foundation/localisation/LocalizationFontSettings.h"
#include "foundation/localisation/LocalizedStringComponent.h"

#include <memory>
#include <string>

// The older localised UI text: sets its text from the entry and picks one of four fonts by the
// selected language directly, without waiting for font bundles.
class BBLocalizedString : public LocalizedStringComponent {
public:
    ILocalizedTextTarget* uiText = nullptr;
    // On: the screen sets the text itself.
    bool overrideAutoStringEvent = false;
    // On: fonts are left alone.
    bool ignoreFontSettings = false;
    std::shared_ptr<const LocalizationFontSettings> fontSettings;

    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;

    void SetupFontSettings();
    void SetupAutoUpdateString();
    void UpdateStringAction(const std::string& text);
    void UpdateFontAsset(const engine::Locale& locale);
    TextFontAssetPtr GetLocaleFont(const engine::Locale& locale) const;
    // Sets one named argument in the entry's argument map (made when there is none), keeping the
    // others, and looks the text up again.
    void SetSmartStringArgument(const std::string& key, engine::FormatArgument::Value value);

private:
    int localeHandler_ = 0;
    engine::EventHandle updateHandle_ = 0;
};
