/*
 * Chooses the language at start and looks up localized text in per-locale tables loaded on demand.
 * Initialize reads the settings, asks the start-up selectors, selects a locale and then runs the
 * waiting callbacks. A lookup tries the selected locale, then the fallbacks, and formats the entry
 * it finds. mutex_ guards the settings, handlers and table cache, while deliveryMutex_ guards the
 * queue of locale changes. Selectors, handlers and callbacks run with neither held, so they can
 * call back into the system.
 */
#include "engine/localization/LocalizationSystem.h"

#include "engine/base/FailureReport.h"
#include "engine/base/Log.h"
#include "engine/localization/LocalizationException.h"
#include "engine/storage/AppPaths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

constexpr const char* kLogPrefix = "Localization: ";

// Collection names and codes become file names: letters, digits, '-', '_' and '.', never "." or "..".
bool IsSafeName(std::string_view name) {
    // Dots are allowed within a name, so the two directory names need their own test. "menu.v2"
    // passes, while "../menu" fails on the slash, which keeps a name to a single path component.
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

}  // namespace

LocalizationSystem::LocalizationSystem(std::filesystem::path tablesFolder)
    : tablesFolder_(std::move(tablesFolder)) {}

LocalizationSystem& LocalizationSystem::Shared() {
    // Built once, on first use. If the assets path cannot be found, the folder stays empty, and
    // both the settings and table loading skip the disk.
    static LocalizationSystem settings([] {
        try {
            return AppPaths::StreamingAssetsPath() / "localization";
        } catch (const std::exception& error) {
            LogError(std::string(kLogPrefix) + error.what() + "; no string tables are available");
            return std::filesystem::path();
        }
    }());
    return settings;
}

void LocalizationSystem::AddStartupSelector(std::shared_ptr<IStartupLocaleSelector> selector) {
    std::lock_guard lock(mutex_);
    if (selector) selectors_.push_back(std::move(selector));
}

// Settings are optional: a missing file changes nothing and logs nothing. An unreadable or
// malformed file is logged and ignored as a whole, so initialization carries on with the values
// already set.
void LocalizationSystem::ReadSettingsFile() {
    std::filesystem::path file = tablesFolder_ / "settings.json";
    std::error_code error;
    if (tablesFolder_.empty() || !std::filesystem::exists(file, error)) return;
    try {
        std::ifstream stream(file, std::ios::binary);
        if (!stream.is_open() || std::filesystem::is_directory(file, error)) {
            throw LocalizationException("cannot be read");
        }
        std::stringstream text;
        text << stream.rdbuf();
        // The last argument turns off parse exceptions; bad JSON comes back as a discarded value,
        // tested below.
        nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
        if (document.is_discarded() || !document.is_object()) throw LocalizationException("not a JSON object");
        std::vector<Locale> locales;
        for (const auto& code : document.value("availableLocales", nlohmann::json::array())) {
            if (!code.is_string() || !IsSafeName(code.get<std::string>())) {
                throw LocalizationException("availableLocales must list locale codes");
            }
            locales.push_back(Locale::CreateLocale(code.get<std::string>()));
        }
        std::vector<std::string> fallbacks;
        for (const auto& code : document.value("fallbackLocales", nlohmann::json::array())) {
            // Only the type is checked here. Table checks the characters of a fallback code before
            // it builds a path from it.
            if (!code.is_string()) throw LocalizationException("fallbackLocales must list locale codes");
            fallbacks.push_back(code.get<std::string>());
        }
        // Both lists are fully parsed before either is stored, so an error in the second cannot
        // leave the first half applied. An empty or absent list keeps the current one.
        std::lock_guard lock(mutex_);
        if (!locales.empty()) available_ = std::move(locales);
        if (!fallbacks.empty()) fallbacks_ = std::move(fallbacks);
    } catch (const std::exception& failure) {
        LogError(std::string(kLogPrefix) + "settings '" + file.string() + "' ignored: " + failure.what());
    }
}

// Runs once. A call made while another is in progress, or from within a selector, returns at once
// without waiting; use OnInitialized or InitializeAsync to learn when it has finished.
void LocalizationSystem::Initialize() {
    {
        std::lock_guard lock(mutex_);
        if (initialized_ || initializing_) return;
        initializing_ = true;
    }
    ReadSettingsFile();

    std::vector<std::shared_ptr<IStartupLocaleSelector>> selectors;
    std::vector<Locale> available;
    {
        std::lock_guard lock(mutex_);
        // Copies let the selectors run without mutex_, which methods such as AvailableLocales
        // lock.
        selectors = selectors_;
        available = available_;
    }
    std::optional<Locale> chosen;
    for (const auto& selector : selectors) {
        try {
            chosen = selector->GetStartupLocale(available);
        } catch (...) {
            // A selector that throws is reported and treated as having no opinion, so the next one
            // is asked.
            FailureReport::Unobserved("LocalizationSystem start-up selector", std::current_exception());
            chosen.reset();
        }
        if (chosen && chosen->IsValid()) break;
        chosen.reset();
    }
    // With no answer from a selector the first available locale wins: for "en", "ja" that is "en".
    // The order of the list therefore matters.
    if (!chosen && !available.empty()) chosen = available.front();
    if (chosen) {
        // Comes before initialized_ is set, so callbacks waiting for initialization already find a
        // selected locale. Locale-changed handlers added earlier are called here too.
        SetSelectedLocale(*chosen);
    } else {
        LogWarning(std::string(kLogPrefix) + "no locale is available; texts use the fallback locales only");
    }

    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard lock(mutex_);
        initialized_ = true;
        initializing_ = false;
        // Taken under the same lock that sets the flag. A concurrent OnInitialized either gets its
        // callback into this list or sees the flag and runs it itself, so none is lost.
        callbacks.swap(initializedCallbacks_);
    }
    for (auto& callback : callbacks) callback();
}

bool LocalizationSystem::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

// Runs the callback at once, on the caller's thread, when initialization is done; otherwise
// Initialize runs it later on its own thread.
void LocalizationSystem::OnInitialized(std::function<void()> callback) {
    {
        std::lock_guard lock(mutex_);
        if (!initialized_) {
            initializedCallbacks_.push_back(std::move(callback));
            return;
        }
    }
    callback();
}

Task<void> LocalizationSystem::InitializeAsync() {
    CompletionSource<> initialized;
    // Registered before Initialize so that every case completes the task: already initialized,
    // started by this call, or in progress elsewhere.
    OnInitialized([initialized]() mutable { initialized.SetResult(); });
    Initialize();
    return initialized.GetTask();
}

// The parameters are taken by value because the coroutine may suspend and outlive the caller's
// strings.
Task<std::string> LocalizationSystem::GetLocalizedStringAsync(std::string collection, std::string key,
                                                                std::vector<FormatArgument> arguments) {
    co_await InitializeAsync();
    co_return GetLocalizedString(collection, key, arguments);
}

std::vector<Locale> LocalizationSystem::AvailableLocales() const {
    std::lock_guard lock(mutex_);
    return available_;
}

std::optional<Locale> LocalizationSystem::GetLocale(std::string_view code) const {
    std::lock_guard lock(mutex_);
    for (const auto& locale : available_) {
        if (locale.Code() == code) return locale;
    }
    return std::nullopt;
}

void LocalizationSystem::SetAvailableLocales(std::vector<Locale> locales) {
    std::lock_guard lock(mutex_);
    available_ = std::move(locales);
}

void LocalizationSystem::SetFallbackLocales(std::vector<std::string> codes) {
    std::lock_guard lock(mutex_);
    fallbacks_ = std::move(codes);
}

std::vector<std::string> LocalizationSystem::FallbackLocales() const {
    std::lock_guard lock(mutex_);
    return fallbacks_;
}

Locale LocalizationSystem::SelectedLocale() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

void LocalizationSystem::SetSelectedLocale(const Locale& locale) {
    {
        std::lock_guard lock(mutex_);
        selected_ = locale;
    }
    // Called after mutex_ is released, since Deliver locks it again to copy the handlers.
    Deliver(locale);
}

// Calls the handlers for one change at a time, in queue order. The first caller drains the queue;
// a change made meanwhile, by a handler or another thread, is only queued. If a handler selects
// "ja" during the delivery of "en", the remaining handlers still get "en" first, and then all get
// "ja". SetSelectedLocale can thus return before its own change is delivered.
void LocalizationSystem::Deliver(const Locale& locale) {
    {
        std::lock_guard lock(deliveryMutex_);
        pendingDeliveries_.push_back(locale);
        if (delivering_) return;
        delivering_ = true;
    }
    for (;;) {
        Locale next;
        {
            std::lock_guard lock(deliveryMutex_);
            if (pendingDeliveries_.empty()) {
                // Cleared under the same lock as the empty check; otherwise a change queued
                // between the two would have nobody to deliver it.
                delivering_ = false;
                return;
            }
            next = std::move(pendingDeliveries_.front());
            pendingDeliveries_.pop_front();
        }
        std::vector<Handler> handlers;
        {
            std::lock_guard lock(mutex_);
            // A copy, so handlers can add or remove handlers while the loop runs. One added now is
            // first called for the next change.
            handlers = handlers_;
        }
        for (const auto& handler : handlers) {
            // The flag is shared with the copies, so a handler removed earlier in this round is
            // skipped although it is still in the list.
            if (!*handler.active) continue;
            try {
                handler.callback(next);
            } catch (...) {
                // One failing handler is reported and does not keep the others from being called.
                FailureReport::Unobserved("LocalizationSystem selected-locale-changed handler",
                                          std::current_exception());
            }
        }
    }
}

int LocalizationSystem::AddSelectedLocaleChanged(LocaleChangedHandler handler) {
    std::lock_guard lock(mutex_);
    int id = nextHandlerId_++;
    handlers_.push_back(Handler{id, std::make_shared<bool>(true), std::move(handler)});
    return id;
}

void LocalizationSystem::RemoveSelectedLocaleChanged(int id) {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(handlers_.begin(), handlers_.end(), [id](const Handler& h) { return h.id == id; });
    if (found == handlers_.end()) return;
    *found->active = false;
    handlers_.erase(found);
}

// Called with mutex_ held.
const StringTable* LocalizationSystem::Table(const std::string& collection, const std::string& code) {
    std::string id = collection + "/" + code;
    auto cached = tables_.find(id);
    // Failures are cached as empty entries too, so a missing or refused table is tried and logged
    // once rather than on every lookup.
    if (cached != tables_.end()) return cached->second ? &*cached->second : nullptr;
    std::optional<StringTable> table;
    if (!IsSafeName(collection) || !IsSafeName(code)) {
        LogError(std::string(kLogPrefix) + "refused table name '" + collection + "' / locale '" + code + "'");
    } else if (!tablesFolder_.empty()) {
        try {
            table = StringTable::Load(tablesFolder_ / collection / (code + ".json"), collection, code);
        } catch (const LocalizationException& error) {
            LogError(std::string(kLogPrefix) + error.what());
        }
    }
    auto inserted = tables_.emplace(id, std::move(table)).first;
    return inserted->second ? &*inserted->second : nullptr;
}

std::optional<std::string> LocalizationSystem::FindEntry(std::string_view collection, std::string_view key) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> codes;
    if (selected_.IsValid()) codes.push_back(selected_.Code());
    for (const auto& code : fallbacks_) {
        // Skips duplicates while keeping the order: selected "ja" with fallbacks "en", "ja"
        // searches "ja" and then "en".
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    for (const auto& code : codes) {
        // The pointer refers into tables_, so it is used only while mutex_ is held. A table
        // without the key does not end the search; the next locale is tried.
        if (const StringTable* table = Table(std::string(collection), code)) {
            if (auto entry = table->GetEntry(key)) return entry;
        }
    }
    return std::nullopt;
}

std::string LocalizationSystem::MissingEntryText(std::string_view collection, std::string_view key) {
    return "No translation found for '" + std::string(key) + "' in " + std::string(collection);
}

std::string LocalizationSystem::GetLocalizedString(std::string_view collection, std::string_view key,
                                                     const std::vector<FormatArgument>& arguments) {
    std::optional<std::string> entry = FindEntry(collection, key);
    if (!entry) {
        std::string text = MissingEntryText(collection, key);
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            // insert reports whether the name was new, so each missing entry is logged once,
            // whichever locale is selected. The text is still returned on every call.
            first = reportedMissing_.insert(std::string(collection) + "/" + std::string(key)).second;
        }
        if (first) LogWarning(std::string(kLogPrefix) + text);
        return text;
    }
    std::string error;
    std::string text = StringFormatter::Format(*entry, arguments, &error);
    // A formatting problem is only logged; the caller still gets the text the formatter produced.
    if (!error.empty()) {
        LogWarning(std::string(kLogPrefix) + "'" + std::string(key) + "' in " + std::string(collection) + ": " + error);
    }
    return text;
}

}  // namespace engine
