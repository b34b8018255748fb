/*
 * Chooses the start-up language, loads its fonts and publishes both as currentSettings, then
 * follows the localisation system's selection. Init applies the first language directly and only
 * then subscribes; later selections arrive through InstanceOnSelectedLocaleChanged and SetLocale,
 * which both end in ApplyLocale. ChangeLocale does not apply anything itself: it saves and selects
 * the language, then waits for that path to clear awaitingUpdateLocale, with changeFailed_ telling
 * it to go back. Coroutines that touch members after an await check the destruction token or wait
 * with it.
 */
#include "foundation/localisation/LocalizationManager.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/localisation/AvailableLocalExtensions.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/storage/SaveFileUtils.h"

#include <fmt/format.h>

namespace {

// Kept outside the manager, so a reporter can be set before one exists and stays set after it is
// gone.
std::function<void(AvailableLocale)>& Reporter() {
    static std::function<void(AvailableLocale)> reporter;
    return reporter;
}

std::optional<bool>& ChinaBuildOverride() {
    static std::optional<bool> value;
    return value;
}

// The message can only be read by rethrowing. The error must not be null, so callers test it
// first.
std::string LocalizationManagerDescribe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

// Only describes the languages; nothing is loaded yet, and the entries share the one loader. The
// code becomes part of the content key: "ja" gives "LocalizationFontBundle-ja".
std::vector<std::shared_ptr<LocalizationEntry>> LocalizationManager::DefaultLocalizations(
    std::shared_ptr<IFontBundleLoader> loader) {
    std::vector<std::shared_ptr<LocalizationEntry>> entries;
    for (AvailableLocale locale : {AvailableLocale::English, AvailableLocale::ChineseSimplified,
                                   AvailableLocale::ChineseTraditional, AvailableLocale::Japanese}) {
        std::string code = AvailableLocalExtensions::ToLocaleCode(locale);
        entries.push_back(std::make_shared<LocalizationEntry>(engine::Locale::CreateLocale(code),
                                                              "LocalizationFontBundle-" + code, loader));
    }
    return entries;
}

void LocalizationManager::OnCreated() {
    TrovaCommon::Singleton<LocalizationManager>::OnCreated();
    // An instance marked this way must not start Init, which would select a language and subscribe
    // a second time.
    if (willKillItself) return;
    for (const auto& config : customizationData) {
        if (!config.fontAsset) continue;
        // The first configuration of a font wins; a duplicate is a content mistake worth seeing.
        if (!fontCustomizationConfigByAssetName.emplace(config.fontAsset->name(), config).second) {
            engine::LogWarning("LocalizationManager: duplicate font customisation for " + config.fontAsset->name() +
                               " ignored");
        }
    }
    // Comes after the loop because MakeTextSettings copies the lookup as it stands when a language
    // is applied.
    Init().Forget("LocalizationManager.Init");
}

void LocalizationManager::OnDestroyed() {
    // Zero until Init has applied the first language, so a manager destroyed earlier has nothing
    // to remove.
    if (selectedLocaleChangedHandler_ != 0) {
        LocalizationExtensions::system().RemoveSelectedLocaleChanged(selectedLocaleChangedHandler_);
        selectedLocaleChangedHandler_ = 0;
    }
}

engine::Task<void> LocalizationManager::Init() {
    // Taken before the first await: the manager may be destroyed while this is suspended, and its
    // members may only be used again after the token has been checked.
    engine::CancellationToken alive = destroyCancellationToken();
    engine::Task<std::optional<engine::Locale>> persisted = GetUserPersistedLocale();
    std::optional<engine::Locale> locale = co_await persisted;
    if (alive.IsCancellationRequested()) co_return;

    engine::LocalizationSystem& system = LocalizationExtensions::system();
    // None here means the system does not know the saved or selected code. If it lacks the default
    // as well, the locale is created from the code, so there is a value from here on.
    if (!locale) {
        std::string code = isChinaBuild() ? "zh-Hans" : "en";
        locale = system.GetLocale(code);
        if (!locale) locale = engine::Locale::CreateLocale(code);
    }
    // This manager's handler is not registered yet, so this selection does not start a second load
    // beside the ApplyLocale below.
    system.SetSelectedLocale(*locale);

    std::exception_ptr failure;
    try {
        engine::Task<bool> apply = ApplyLocale(*locale);
        co_await apply;
    } catch (...) {
        // Kept for the log message below. ApplyLocale can also return false without throwing, so
        // the failure may be empty even when there are no settings.
        failure = std::current_exception();
    }
    if (alive.IsCancellationRequested()) co_return;
    // The loading screen waits for text settings: without the language's own fonts, start on the
    // built-in Latin font rather than never.
    if (!currentSettings.Value()) {
        engine::LogError("LocalizationManager: no font bundle for " + locale->ToString() +
                         (failure ? " (" + LocalizationManagerDescribe(failure) + ")" : std::string()) +
                         "; falling back to the built-in Latin font");
        ApplyBuiltInLatin(*locale);
    }

    selectedLocaleChangedHandler_ =
        system.AddSelectedLocaleChanged([self = engine::Ref<LocalizationManager>(this)](const engine::Locale& changed) {
            if (self) self->InstanceOnSelectedLocaleChanged(changed);
        });
    // A selection made while the first language was loading had no handler yet: apply it now.
    engine::Locale selected = system.SelectedLocale();
    // Compared as supported languages, since ApplyLocale reduces a locale the same way: two codes
    // that map to one language cause no second load.
    if (selected.IsValid() &&
        AvailableLocalExtensions::ToAvailableLocale(selected) != AvailableLocalExtensions::ToAvailableLocale(*locale)) {
        InstanceOnSelectedLocaleChanged(selected);
    }
    // Text settings exist by now, from the language's bundle or the built-in font, though a
    // selection applied just above may still be loading.
    initialized = true;
}

// Reduces the locale to a supported language, waits for its bundle and publishes new settings.
// Returns false when no entry matches or the manager is destroyed during the load, and throws when
// the load fails; in each of these cases currentSettings keeps its old value.
engine::Task<bool> LocalizationManager::ApplyLocale(engine::Locale localeCandidate) {
    engine::CancellationToken alive = destroyCancellationToken();
    AvailableLocale chosen = AvailableLocalExtensions::ToAvailableLocale(localeCandidate);
    engine::Locale locale = engine::Locale::CreateLocale(AvailableLocalExtensions::ToLocaleCode(chosen));
    engine::LogInfo("Updating locale to " + locale.DisplayName() + " code: " + locale.Code());

    std::shared_ptr<LocalizationEntry> entry;
    for (const auto& candidate : availableLocalizations) {
        if (candidate && candidate->locale.Code() == locale.Code()) {
            entry = candidate;
            break;
        }
    }
    if (!entry) {
        engine::LogError(fmt::format("Fatal Error on Init. No font bundle found for locale {0}", locale.ToString()));
        co_return false;
    }
    engine::Task<LocalizationEntry::BundlePtr> preload = entry->PreloadFontBundle();
    co_await preload;
    if (alive.IsCancellationRequested()) co_return false;

    loadedLocalizationEntryDict[entry->locale.Code()] = entry;
    // Published before awaitingUpdateLocale is cleared, so ChangeLocale finds the new settings in
    // place when its wait ends.
    currentSettings = MakeTextSettings(loadedLocalizationEntryDict[entry->locale.Code()]);

    // Set while ChangeLocale waits, both on the way to a new language and on the way back. Only
    // languages applied without it, such as the first one at start-up, reach the reporter.
    if (awaitingUpdateLocale) {
        awaitingUpdateLocale = false;
    } else {
        ReportSelectedLocale(chosen);
    }
    co_return true;
}

// Turns the outcome of ApplyLocale into state for ChangeLocale: a load failure is logged here and
// not passed on, since InstanceOnSelectedLocaleChanged does not await the result.
engine::Task<void> LocalizationManager::SetLocale(engine::Locale localeCandidate) {
    engine::CancellationToken alive = destroyCancellationToken();
    bool applied = false;
    std::exception_ptr failure;
    try {
        engine::Task<bool> apply = ApplyLocale(localeCandidate);
        applied = co_await apply;
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.IsCancellationRequested()) co_return;
    if (failure) {
        engine::LogError("LocalizationManager: font bundle for " + localeCandidate.ToString() +
                         " could not be loaded: " + LocalizationManagerDescribe(failure));
    }
    // Covers a failed load and a language without an entry. ApplyLocale clears the flag only on
    // success, so without this ChangeLocale would wait on.
    if (!applied && awaitingUpdateLocale) {
        awaitingUpdateLocale = false;
        changeFailed_ = true;
    }
}

void LocalizationManager::InstanceOnSelectedLocaleChanged(const engine::Locale& newLocale) {
    SetLocale(newLocale).Forget("LocalizationManager.SetLocale");
}

// Saves and selects the language, then waits until it is applied or has failed. Going from "en" to
// "ja" when the "ja" bundle fails: "ja" is saved and selected, SetLocale sets changeFailed_, the
// old saved value is put back, "en" is selected again and a second wait covers its return.
engine::Task<void> LocalizationManager::ChangeLocale(AvailableLocale locale) {
    engine::CancellationToken alive = destroyCancellationToken();
    engine::Ref<LocalizationManager> self(this);
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    std::function<bool()> applied = [self] { return !self || !self->awaitingUpdateLocale; };
    engine::LocalizationSystem& system = LocalizationExtensions::system();
    std::string code = AvailableLocalExtensions::ToLocaleCode(locale);
    // Read before the change, because its entry names the language to go back to.
    TextSettingsPtr previous = currentSettings.Value();
    std::optional<nlohmann::json> previousSaved;
    try {
        previousSaved = SaveFileUtils::store().LoadJson(kLocaleIdentifierCode);
    } catch (const std::exception&) {
        // An unreadable save file is replaced by the write below.
    }

    SetUserPersistedLocale(locale);
    // Both flags are set before the selection, since the handler may run inside SetSelectedLocale
    // and its result must not be overwritten.
    awaitingUpdateLocale = true;
    changeFailed_ = false;
    system.SetSelectedLocale(engine::Locale::CreateLocale(code));
    {
        auto wait = engine::WaitUntil(applied, alive);
        co_await wait;
    }

    // With no earlier settings there is no language to return to, so the new choice stays saved
    // and selected.
    if (changeFailed_ && previous) {
        changeFailed_ = false;
        try {
            // The old value goes back as the JSON that was read. If there was none, or it was
            // unreadable, the key is removed and the next start chooses as if nothing had been
            // saved.
            if (previousSaved) {
                SaveFileUtils::store().SaveJson(kLocaleIdentifierCode, *previousSaved);
            } else {
                SaveFileUtils::store().DeleteKey(kLocaleIdentifierCode);
            }
        } catch (const std::exception& error) {
            engine::LogError(std::string("LocalizationManager: saved locale not restored: ") + error.what());
        }
        // Raised again for the second wait; it also keeps the return to the old language from
        // being reported.
        awaitingUpdateLocale = true;
        system.SetSelectedLocale(engine::Locale::CreateLocale(previous->LocalizationEntry->locale.Code()));
            auto wait = engine::WaitUntil(applied, alive);
        co_await wait;
    }
    // A failure on the way back is not retried, and the flag must not leak into the next change.
    changeFailed_ = false;
}

engine::Task<std::optional<engine::Locale>> LocalizationManager::GetUserPersistedLocale() {
    // Runs before the store is read below, so a corrupted save file is deleted first.
    SaveFileUtils::VerifySaveFileIntegrityAndDeleteIfCorrupted();
    engine::LocalizationSystem& system = LocalizationExtensions::system();
    engine::Task<void> initialization = system.InitializeAsync();
    // The selected locale and GetLocale are used only after initialisation has finished.
    co_await initialization;
    engine::LogWarning("Localization Settings Initialized");

    std::string code;
    // A value that cannot be read leaves the code empty and is treated like no saved language.
    try {
        code = SaveFileUtils::store().Load<std::string>(kLocaleIdentifierCode, "");
    } catch (const std::exception& error) {
        engine::LogError(std::string("LocalizationManager: saved locale ignored: ") + error.what());
    }
    // A saved code comes first, even in a China build: a saved "ja" stays "ja". Without one, a
    // China build takes "zh-Hans" and other builds the system's selected language.
    if (code.empty()) {
        if (isChinaBuild()) co_return engine::Locale::CreateLocale("zh-Hans");
        code = system.SelectedLocale().Code();
    }
    // None when the system has no such locale; Init then picks the default.
    co_return system.GetLocale(code);
}

void LocalizationManager::SetUserPersistedLocale(AvailableLocale locale) {
    SaveFileUtils::store().Save(kLocaleIdentifierCode, AvailableLocalExtensions::ToLocaleCode(locale));
}

std::optional<FontCustomizationConfig> LocalizationManager::GetFontCustomizationConfigImpl(
    const std::string& fontAssetName) const {
    auto found = fontCustomizationConfigByAssetName.find(fontAssetName);
    if (found == fontCustomizationConfigByAssetName.end()) return std::nullopt;
    return found->second;
}

// Keeps the requested language and replaces only its fonts. The entry needs no loader, because its
// bundle is already set and GetFontAsset returns fonts from it without a load. It is not added to
// loadedLocalizationEntryDict.
void LocalizationManager::ApplyBuiltInLatin(const engine::Locale& locale) {
    auto entry = std::make_shared<LocalizationEntry>(locale, std::string(), nullptr);
    entry->loadedFontBundle = LocalizationFontBundle::BuiltInLatin();
    currentSettings = MakeTextSettings(entry);
}

// The getter holds its own copy of the lookup (filled once at creation), so settings kept by texts
// stay valid after the manager is gone.
LocalizationManager::TextSettingsPtr LocalizationManager::MakeTextSettings(std::shared_ptr<LocalizationEntry> entry) const {
    auto configs = std::make_shared<const std::map<std::string, FontCustomizationConfig>>(fontCustomizationConfigByAssetName);
    return std::make_shared<const TextSettings>(
        std::move(entry), [configs](const std::string& fontAssetName) -> std::optional<FontCustomizationConfig> {
            auto found = configs->find(fontAssetName);
            if (found == configs->end()) return std::nullopt;
            return found->second;
        });
}

// Exceptions from the reporter end here: the language is already applied, and letting one out
// would make ApplyLocale look failed.
void LocalizationManager::ReportSelectedLocale(AvailableLocale chosen) {
    try {
        if (Reporter()) Reporter()(chosen);
    } catch (const std::exception& error) {
        engine::LogError(std::string("[Analytics] Tracking selected locale failed with exception ") + error.what() +
                         "\n" + engine::TypeName(typeid(error)) + ": " + error.what());
    } catch (...) {
        engine::LogError("[Analytics] Tracking selected locale failed with exception unknown error");
    }
}

void LocalizationManager::SetUserSelectedLocaleReporter(std::function<void(AvailableLocale)> reporter) {
    // Replaces the earlier reporter; an empty function turns reporting off.
    Reporter() = std::move(reporter);
}

void LocalizationManager::OverrideIsChinaBuild(std::optional<bool> value) { ChinaBuildOverride() = value; }

// An override of false counts too; only an unset one leaves the decision to PlatformUtils.
bool LocalizationManager::isChinaBuild() { return ChinaBuildOverride().value_or(PlatformUtils::isChinaBuild); }
