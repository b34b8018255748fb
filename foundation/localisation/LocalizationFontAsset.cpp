/*
 * Keeps a text's font in step with the selected language. The component subscribes on creation and
 * applies the current language's font on start, on activation and on each change. Updates are
 * skipped while it is inactive, so activation reads the selection again to catch up on changes
 * missed meanwhile.
 */
#include "foundation/localisation/LocalizationFontAsset.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/localisation/LocalizationExtensions.h"

void LocalizationFontAsset::OnCreated() {
    uiText = gameObject().GetComponent<ILocalizedTextTarget>();
    // The handler tests its Ref first, so a change arriving after the component is gone does
    // nothing.
    localeHandler_ = LocalizationExtensions::system().AddSelectedLocaleChanged(
        [self = engine::Ref<LocalizationFontAsset>(this)](const engine::Locale& locale) {
            if (self) self->UpdateFontAsset(locale);
        });
}

void LocalizationFontAsset::OnStarted() {
    if (!fontSettings) {
        engine::LogError("LocalizationFontAsset: the fontSettings asset is missing on " + gameObject().GetSceneObjectPath());
        return;
    }
    UpdateFontAsset(LocalizationExtensions::system().SelectedLocale());
}

void LocalizationFontAsset::OnActivated() {
    if (fontSettings) UpdateFontAsset(LocalizationExtensions::system().SelectedLocale());
}

// Handler 0 means none is registered.
void LocalizationFontAsset::OnDestroyed() {
    if (localeHandler_ != 0) LocalizationExtensions::system().RemoveSelectedLocaleChanged(localeHandler_);
    localeHandler_ = 0;
}

void LocalizationFontAsset::UpdateFontAsset(const engine::Locale& locale) {
    if (!isActiveAndEnabled() || !uiText || !fontSettings) return;
    uiText->SetFontAsset(fontSettings->GetLocaleFont(locale));
}
