#pragma once

#include "engine/async/Task.h"
#include "engine/localization/Locale.h"
#include "engine/reactive/ReactiveProperty.h"
#include "foundation/localisation/AvailableLocale.h"
#include "foundation/localisation/FontCustomizationConfig.h"
#include "foundation/localisation/IFontBundleLoader.h"
#include "foundation/localisation/LocalizationEntry.h"
#include "foundation/util/Singleton.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Owns the language of the user interface: picks it at start (saved choice, else the China
// build's default or the localisation system's start-up selection), loads each language's font
// bundle before that language is applied, and publishes the applied language with its fonts as
// `currentSettings`, which every localised text follows. One instance, registered as a scene
// singleton; set `availableLocalizations` before its creation hook runs. Main thread only.
class LocalizationManager : public TrovaCommon::Singleton<LocalizationManager> {
public:
    static constexpr const char* kLocaleIdentifierCode = "kLocaleIdentifierCode";

    using GetFontCustomizationConfig = std::function<std::optional<FontCustomizationConfig>(const std::string& fontAssetName)>;

    // The applied language: its entry, whose font bundle is loaded, and the spacing lookup.
    class TextSettings {
    public:
        TextSettings(std::shared_ptr<::LocalizationEntry> entry, GetFontCustomizationConfig getter)
            : LocalizationEntry(std::move(entry)), FontCustomizationDataGetter(std::move(getter)) {}
        const std::shared_ptr<::LocalizationEntry> LocalizationEntry;
        const GetFontCustomizationConfig FontCustomizationDataGetter;
    };
    using TextSettingsPtr = std::shared_ptr<const TextSettings>;

    // One entry per supported language.
    std::vector<std::shared_ptr<LocalizationEntry>> availableLocalizations;
    std::vector<FontCustomizationConfig> customizationData;
    engine::ReactiveProperty<bool> initialized{false};
    // None until the first language is applied; every assignment is published.
    engine::ReactiveProperty<TextSettingsPtr> currentSettings{nullptr};
    std::map<std::string, std::shared_ptr<LocalizationEntry>> loadedLocalizationEntryDict;
    std::map<std::string, FontCustomizationConfig> fontCustomizationConfigByAssetName;
    bool awaitingUpdateLocale = false;

    // The four languages with their bundles "LocalizationFontBundle-<code>" from `loader`.
    static std::vector<std::shared_ptr<LocalizationEntry>> DefaultLocalizations(std::shared_ptr<IFontBundleLoader> loader);

    // Registers, indexes customizationData and starts Init.
    void OnCreated() override;
    void OnDestroyed() override;
    LocalizationManager* GetThis() override { return this; }

    engine::Task<void> Init();
    // Applies a language of the localisation system (English for one the app does not support).
    engine::Task<void> SetLocale(engine::Locale localeCandidate);
    void InstanceOnSelectedLocaleChanged(const engine::Locale& newLocale);
    // The user's choice: saved, selected, and complete once applied. A language without an entry or
    // whose bundle fails to load completes too, with a logged error, and leaves the language that was
    // applied before in place (selection and saved choice included).
    engine::Task<void> ChangeLocale(AvailableLocale locale);

    // The saved language when it is still available; else, with nothing saved, "zh-Hans" in China
    // builds and the localisation system's start-up choice elsewhere; none when unavailable.
    static engine::Task<std::optional<engine::Locale>> GetUserPersistedLocale();
    static void SetUserPersistedLocale(AvailableLocale locale);
    std::optional<FontCustomizationConfig> GetFontCustomizationConfigImpl(const std::string& fontAssetName) const;

    // Reports a language change that did not come through ChangeLocale to analytics. Set by the
    // analytics facade; a throw is logged and ignored.
    static void SetUserSelectedLocaleReporter(std::function<void(AvailableLocale)> reporter);
    // The build flag read at start; tests set it, none restores the build's own.
    static void OverrideIsChinaBuild(std::optional<bool> isChinaBuild);
    static bool isChinaBuild();

private:
    // True when the language is applied; false when it has no entry; throws when its bundle fails.
    engine::Task<bool> ApplyLocale(engine::Locale localeCandidate);
    void ApplyBuiltInLatin(const engine::Locale& locale);
    TextSettingsPtr MakeTextSettings(std::shared_ptr<LocalizationEntry> entry) const;
    void ReportSelectedLocale(AvailableLocale chosen);

    int selectedLocaleChangedHandler_ = 0;
    // Set when the SetLocale that a ChangeLocale waits for could not apply its language.
    bool changeFailed_ = false;
};
