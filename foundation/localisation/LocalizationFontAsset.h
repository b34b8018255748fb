#pragma once

#include "engine/core/Component.h"
#include "foundation/localisation/ILocalizedTextTarget.h"
#include "foundation/localisation/LocalizationFontSettings.h"

#include <memory>

// Switches a UI text's font by the selected language (fonts only; the text is the screen's).
class LocalizationFontAsset : public engine::Component {
public:
    ILocalizedTextTarget* uiText = nullptr;
    std::shared_ptr<const LocalizationFontSettings> fontSettings;

    void OnCreated() override;
    void OnStarted() override;
    void OnActivated() override;
    void OnDestroyed() override;

    void UpdateFontAsset(const engine::Locale& locale);

private:
    int localeHandler_ = 0;
};
