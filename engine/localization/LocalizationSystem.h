#pragma once

#include "engine/async/Task.h"
#include "engine/localization/IStartupLocaleSelector.h"
#include "engine/localization/Locale.h"
#include "engine/localization/StringFormatter.h"
#include "engine/localization/StringTable.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The localisation system: available locales, the selected locale with its change event, start-up
// selection, and string lookup in table collections with a fallback chain.
//
// Data lives in the tables folder (the streaming assets' "localization" folder for the shared
// instance):
//   settings.json                      {"availableLocales": ["en", ...], "fallbackLocales": ["en"]}
//   <collection>/<locale code>.json    {"key": "text with {0} or {name}", ...}
// Tables are read on first use and kept. A file that cannot be read is logged once as an error and
// treated as absent, so lookups fall back; nothing here throws for bad data.
//
// Main thread by contract; every member is also safe to call from another thread (one lock), and
// events run on the thread that caused them.
class LocalizationSystem {
public:
    using LocaleChangedHandler = std::function<void(const Locale& newLocale)>;

    explicit LocalizationSystem(std::filesystem::path tablesFolder);

    // The app's system over <streaming assets>/localization.
    static LocalizationSystem& Shared();

    // Start-up selectors are asked by Initialize in the order added.
    void AddStartupSelector(std::shared_ptr<IStartupLocaleSelector> selector);

    // Reads settings.json (when present; locales set in code before are replaced only by a file that
    // lists some), asks the start-up selectors and selects the first answer, else the first available
    // locale; that selection raises the change event. Later calls do nothing. Completion callbacks
    // (OnInitialized) run at its end, on this thread.
    void Initialize();
    bool IsInitialized() const;
    // Runs `callback` once the system is initialised: at once when it is already, else at the end of
    // Initialize. For awaitables built on top.
    void OnInitialized(std::function<void()> callback);
    // Starts initialisation when nobody has; completes once the system is initialised (at once, on
    // this thread, when it already is).
    Task<void> InitializeAsync();

    // In the order of settings.json.
    std::vector<Locale> AvailableLocales() const;
    // The available locale with that code, or none.
    std::optional<Locale> GetLocale(std::string_view code) const;
    void SetAvailableLocales(std::vector<Locale> locales);
    // Codes tried, in order, after the selected locale when an entry is missing there.
    void SetFallbackLocales(std::vector<std::string> codes);
    std::vector<std::string> FallbackLocales() const;

    // An invalid locale before initialisation chose one.
    Locale SelectedLocale() const;
    // Raises the change event on every assignment, also when the code equals the current one: a
    // waiter that assigned a newly made locale must always be released. Handlers run synchronously,
    // in the order added; an assignment made inside a handler is delivered after the current one to
    // every handler. A throwing handler is reported to FailureReport; the others still run.
    void SetSelectedLocale(const Locale& locale);
    // Returns an id for RemoveSelectedLocaleChanged. A handler removed during a delivery gets no more.
    int AddSelectedLocaleChanged(LocaleChangedHandler handler);
    void RemoveSelectedLocaleChanged(int id);

    // The entry `key` of `collection` in the selected locale or, when missing there, the first
    // fallback locale that has it, formatted with `arguments` (see StringFormatter). A key missing in
    // every locale gives MissingEntryText. A placeholder that cannot be filled stays as written and
    // is logged as a warning.
    std::string GetLocalizedString(std::string_view collection, std::string_view key,
                                   const std::vector<FormatArgument>& arguments = {});
    // The same lookup once the system is initialised (waiting for InitializeAsync first).
    Task<std::string> GetLocalizedStringAsync(std::string collection, std::string key,
                                              std::vector<FormatArgument> arguments = {});
    // The unformatted entry after the fallback chain; none when missing everywhere.
    std::optional<std::string> FindEntry(std::string_view collection, std::string_view key);
    static std::string MissingEntryText(std::string_view collection, std::string_view key);

    const std::filesystem::path& TablesFolder() const { return tablesFolder_; }

private:
    struct Handler {
        int id;
        std::shared_ptr<bool> active;
        LocaleChangedHandler callback;
    };

    void ReadSettingsFile();
    const StringTable* Table(const std::string& collection, const std::string& code);
    void Deliver(const Locale& locale);

    std::filesystem::path tablesFolder_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<IStartupLocaleSelector>> selectors_;
    std::vector<Locale> available_;
    std::vector<std::string> fallbacks_;
    Locale selected_;
    bool initialized_ = false;
    bool initializing_ = false;
    std::vector<std::function<void()>> initializedCallbacks_;
    std::map<std::string, std::optional<StringTable>, std::less<>> tables_;
    std::set<std::string, std::less<>> reportedMissing_;

    std::vector<Handler> handlers_;
    int nextHandlerId_ = 1;
    std::mutex deliveryMutex_;
    std::deque<Locale> pendingDeliveries_;
    bool delivering_ = false;
};

}  // namespace engine
