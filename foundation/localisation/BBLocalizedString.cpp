/*
 * Keeps a text target's string and font in step with the selected locale. Creation finds the
 * target and subscribes to locale changes, start applies the first font and text, and destruction
 * removes the subscriptions. The font half and the text half can be switched off separately.
 */
#include "foundation/localisation/BBLocalizedString.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/localisation/LocalizationExtensions.h"

void BBLocalizedString::OnCreated() {
    uiText = gameObject().GetComponent<ILocalizedTextTarget>();
    if (ignoreFontSettings) return;
    // The localization system holds this callback, so it keeps a Ref and tests it instead of
    // relying on the component still being there.
    localeHandler_ = LocalizationExtensions::system().AddSelectedLocaleChanged(
        [self = engine::Ref<BBLocalizedString>(this)](const engine::Locale& locale) {
            if (self) self->UpdateFontAsset(locale);
        });
}

void BBLocalizedString::OnStarted() {
    SetupFontSettings();
    SetupAutoUpdateString();
}

void BBLocalizedString::SetupFontSettings() {
    if (ignoreFontSettings) return;
    if (!fontSettings) {
        engine::LogError("BBLocalizedString: the fontSettings asset is missing on " + gameObject().GetSceneObjectPath());
        return;
    }
    UpdateFontAsset(LocalizationExtensions::system().SelectedLocale());
}

void BBLocalizedString::SetupAutoUpdateString() {
    if (overrideAutoStringEvent) return;
    // Set directly first, because the handler added below sees only later updates.
    if (uiText) uiText->SetText(GetLocalizedString());
    updateHandle_ = updateString.Add([this](const std::string& text) { UpdateStringAction(text); });
}

void BBLocalizedString::UpdateStringAction(const std::string& text) {
    if (uiText) uiText->SetText(text);
}

void BBLocalizedString::UpdateFontAsset(const engine::Locale& locale) {
    // Without settings the current font stays; going on would pass a null font to the target.
    if (!isActiveAndEnabled() || !uiText || !fontSettings) return;
    uiText->SetFontAsset(GetLocaleFont(locale));
}

TextFontAssetPtr BBLocalizedString::GetLocaleFont(const engine::Locale& locale) const {
    return fontSettings ? fontSettings->GetLocaleFont(locale) : nullptr;
}

void BBLocalizedString::SetSmartStringArgument(const std::string& key, engine::FormatArgument::Value value) {
    engine::FormatArgument::Named named;
    // SetStringArguments gets a whole new list, so the first non-empty named map is copied into
    // it. With {a: 1} stored, setting b to 2 gives {a: 1, b: 2}; setting a again overwrites its
    // value.
    for (const auto& argument : stringArguments()) {
        if (!argument.named().empty()) {
            named = argument.named();
            break;
        }
    }
    named[key] = std::move(value);
    SetStringArguments({engine::FormatArgument(std::move(named))});
}

void BBLocalizedString::OnDestroyed() {
    if (!ignoreFontSettings && localeHandler_ != 0) {
        LocalizationExtensions::system().RemoveSelectedLocaleChanged(localeHandler_);
        localeHandler_ = 0;
    }
    if (!overrideAutoStringEvent && updateHandle_ != 0) updateString.Remove(updateHandle_);
}
