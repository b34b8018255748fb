/*
 * Implements the developer options and presents them as a uniform list of text-based entries.
 * Saved options have no member behind them: their getters read the save file and their setters
 * write it, while fastGames_, guaranteedGame and depleteGameOfTheDayCount live in the object.
 * Options() wraps these methods in closures, and SetOption finds one by name and feeds it text.
 * Locale, displays, clipboard and today's date go through the Services functions, each of which
 * may be unset and is tested before use.
 */
#include "foundation/devtools/DebugOptions.h"

#include "engine/base/Log.h"
#include "engine/time/Time.h"
#include "foundation/storage/SaveFileUtils.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <memory>

using Fizzmoor::Common::GameId;
using Fizzmoor::Common::GameIdMethods;

namespace {

// Holds the one instance. The static is built on first use, so it is ready whatever the order of
// static initialisation; it is null until CreateCurrent and again after DestroyCurrent.
std::unique_ptr<DebugOptions>& Instance() {
    static std::unique_ptr<DebugOptions> instance;
    return instance;
}

// Kept apart from the instance, so services may be set before CreateCurrent and survive
// DestroyCurrent.
DebugOptions::Services& TheServices() {
    static DebugOptions::Services services;
    return services;
}

// A flag that was never saved reads as false, so the saved boolean options start off.
bool LoadFlag(const char* key) { return SaveFileUtils::store().Load<bool>(key, false); }
void SaveFlag(const char* key, bool value) { SaveFileUtils::store().Save(key, value); }

// The today service wins when set, which lets a caller fix the date. Otherwise the system clock is
// converted to the local time zone, giving text such as 2024-03-05, the form IsExactDate accepts.
std::string LocalToday() {
    if (TheServices().today) return TheServices().today();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A date with a four-digit year takes ten characters and a terminator, which fits in 16.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Accepts exactly these lower-case words. On other text value is left untouched, so a caller may
// pass a live field directly.
bool ParseBool(const std::string& text, bool& value) {
    if (text == "true" || text == "1" || text == "on") {
        value = true;
        return true;
    }
    if (text == "false" || text == "0" || text == "off") {
        value = false;
        return true;
    }
    return false;
}

}  // namespace

DebugOptions* DebugOptions::Current() { return Instance().get(); }

// Repeated calls return the existing instance with its runtime options intact.
DebugOptions& DebugOptions::CreateCurrent() {
    if (!Instance()) Instance() = std::make_unique<DebugOptions>();
    return *Instance();
}

// Do not keep pointers from Current or entries from Options past this call: both refer to the
// destroyed instance.
void DebugOptions::DestroyCurrent() { Instance().reset(); }

// Replaces the whole set: a function left empty in the argument is empty afterwards, even if an
// earlier call had set it.
void DebugOptions::SetServices(Services services) { TheServices() = std::move(services); }

bool DebugOptions::showRateUsOnStart() const { return LoadFlag(kShowRateUsOnStart); }
void DebugOptions::SetShowRateUsOnStart(bool value) { SaveFlag(kShowRateUsOnStart, value); }
bool DebugOptions::autoDownloadVideos() const { return LoadFlag(kAutoDownloadVideo); }
void DebugOptions::SetAutoDownloadVideos(bool value) { SaveFlag(kAutoDownloadVideo, value); }
bool DebugOptions::autoSelectGame() const { return LoadFlag(kAutoSelectGame); }
void DebugOptions::SetAutoSelectGame(bool value) { SaveFlag(kAutoSelectGame, value); }
bool DebugOptions::skipCostumeSetup() const { return LoadFlag(kSkipCostumeSetup); }
void DebugOptions::SetSkipCostumeSetup(bool value) { SaveFlag(kSkipCostumeSetup, value); }
bool DebugOptions::alwaysShowPushNotificationsPrompt() const { return LoadFlag(kAlwaysShowPushNotificationsRequest); }
void DebugOptions::SetAlwaysShowPushNotificationsPrompt(bool value) { SaveFlag(kAlwaysShowPushNotificationsRequest, value); }
bool DebugOptions::enableTaskSystem() const { return LoadFlag(kEnableTaskSystem); }
void DebugOptions::SetEnableTaskSystem(bool value) { SaveFlag(kEnableTaskSystem, value); }
bool DebugOptions::overrideDeviceDate() const { return LoadFlag(kOverrideDeviceDate); }

// The stored date follows the flag. Switching on overwrites an earlier date with today's, even if
// the flag was already on; switching off deletes it, so overridenDeviceDate then reads "None".
void DebugOptions::SetOverrideDeviceDate(bool value) {
    SaveFlag(kOverrideDeviceDate, value);
    if (value) {
        SaveFileUtils::store().Save(kOverridenDeviceDate, LocalToday());
    } else {
        SaveFileUtils::store().DeleteKey(kOverridenDeviceDate);
    }
    // The date changes as a by-product of the flag, so the event names the date and not the flag.
    propertyChanged.Invoke("overridenDeviceDate");
}

std::string DebugOptions::overridenDeviceDate() const {
    return SaveFileUtils::store().Load<std::string>(kOverridenDeviceDate, "None");
}

// Checks the shape first, then the calendar. 2024-02-29 passes: 2024 divides by 4 and not by 100,
// so February has 28 + 1 = 29 days. 1900-02-29 fails: 1900 divides by 100 but not by 400, so the
// limit stays 28.
bool DebugOptions::IsExactDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    // The eight digit positions, skipping the dashes at 4 and 7. Once they are checked, std::stoi
    // below cannot throw or read a sign.
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    int year = std::stoi(text.substr(0, 4));
    int month = std::stoi(text.substr(5, 2));
    int day = std::stoi(text.substr(8, 2));
    // The month must be known to lie in 1 to 12 before it indexes kDays. Year 0000 is refused too.
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= days;
}

void DebugOptions::SetOverridenDeviceDate(const std::string& text) {
    // Invalid text is dropped silently and the stored date stays; the entry in Options() tests the
    // text itself so that it can report the failure.
    if (!IsExactDate(text)) return;
    SaveFileUtils::store().Save(kOverridenDeviceDate, text);
}

bool DebugOptions::overrideGameOfTheDayRefreshTime() const { return LoadFlag(kOverrideGameOfTheDayRefreshTime); }
void DebugOptions::SetOverrideGameOfTheDayRefreshTime(bool value) { SaveFlag(kOverrideGameOfTheDayRefreshTime, value); }
// Without a saved value this gives 86400 seconds, which is 24 hours. The override flag is not
// consulted here.
int32_t DebugOptions::gameOfTheDayCountRefreshTime() const { return SaveFileUtils::store().Load<int32_t>(kOverridenTime, 86400); }
void DebugOptions::SetGameOfTheDayCountRefreshTime(int32_t seconds) { SaveFileUtils::store().Save(kOverridenTime, seconds); }

std::string DebugOptions::locale() const {
    return TheServices().selectedLocaleCode ? TheServices().selectedLocaleCode() : std::string("en");
}

// The match is exact, so "en" does not select "en-US". Without an availableLocaleCodes service the
// list is empty and every code is refused.
void DebugOptions::SetLocale(const std::string& code) {
    std::vector<std::string> available =
        TheServices().availableLocaleCodes ? TheServices().availableLocaleCodes() : std::vector<std::string>{};
    if (std::find(available.begin(), available.end(), code) == available.end()) {
        engine::LogWarning(code + " is not supported, not updating the selected locale");
        return;
    }
    if (TheServices().selectLocale) TheServices().selectLocale(code);
    propertyChanged.Invoke("locale");
}

// Two displays A and B give "Connected to 2", a tab, then "A, B". With none, the count is 0 and
// nothing follows the tab.
std::string DebugOptions::connectedDisplays() const {
    std::vector<std::string> displays =
        TheServices().connectedDisplays ? TheServices().connectedDisplays() : std::vector<std::string>{};
    std::string joined;
    for (const std::string& display : displays) joined += (joined.empty() ? "" : ", ") + display;
    return fmt::format("Connected to {}\t{}", displays.size(), joined);
}

// The time scale belongs to the engine, not to this object: switching off sets it to 1 rather than
// back to whatever it was before.
void DebugOptions::SetFastGames(bool value) {
    fastGames_ = value;
    engine::Time::SetTimeScale(value ? 3.0f : 1.0f);
}

void DebugOptions::ResetSaveFileData() {
    // The keys are held in a local list, so deleting does not disturb the iteration. Every key the
    // store reports goes, not just those of the options; runtime options in memory keep their
    // values.
    std::vector<std::string> keys = SaveFileUtils::store().GetKeys();
    for (const std::string& key : keys) SaveFileUtils::store().DeleteKey(key);
}

void DebugOptions::ResetTaskSystemState() { SaveFileUtils::store().DeleteKey(kFollowOnInstagramTaskState); }
void DebugOptions::ResetGameOfTheDayCount() { SaveFileUtils::store().DeleteKey(kGameOfTheDayRecords); }

void DebugOptions::CopyAnalyticsUserId() {
    try {
        if (!TheServices().analyticsDistinctId || !TheServices().copyToClipboard) {
            // Thrown to reach the handler below, so a missing service is logged the same way as
            // one that throws a standard exception, and the caller sees neither.
            throw std::runtime_error("no analytics id or clipboard available");
        }
        TheServices().copyToClipboard(TheServices().analyticsDistinctId());
    } catch (const std::exception& error) {
        engine::LogError(std::string("Failed to copy the analytics user id to the clipboard: ") + error.what());
        engine::LogError(error.what());
    }
}

// Builds the list afresh on each call, while the getters inside read the current values when
// called. The entries capture this, so use them only while the instance lives. The order of the
// push_back calls matters: the panel takes its category order from it, and the order of entries
// that have no sort priority.
std::vector<DebugOptions::Option> DebugOptions::Options() {
    // Wraps a getter and setter pair as an entry that speaks "true" and "false"; text that
    // ParseBool refuses never reaches the setter.
    auto boolOption = [this](const char* name, const char* category, std::optional<int> sort, bool (DebugOptions::*get)() const,
                             void (DebugOptions::*set)(bool)) {
        return Option{name, name, category, sort, Kind::Bool,
                      [this, get] { return (this->*get)() ? std::string("true") : std::string("false"); },
                      [this, set](const std::string& text) {
                          bool value;
                          if (!ParseBool(text, value)) return false;
                          (this->*set)(value);
                          return true;
                      },
                      {}};
    };
    // An action has neither get nor set, so code that walks the list must look at kind before
    // calling them.
    auto action = [this](const char* name, const char* category, std::optional<int> sort, void (DebugOptions::*run)()) {
        return Option{name, name, category, sort, Kind::Action, {}, {}, [this, run] { (this->*run)(); }};
    };
    const char* saved = "Saved Options";
    const char* runtime = "Runtime Options";
    const char* daily = "Game Of The Day";
    std::vector<Option> options;
    options.push_back(boolOption("showRateUsOnStart", saved, 102, &DebugOptions::showRateUsOnStart, &DebugOptions::SetShowRateUsOnStart));
    options.push_back(boolOption("autoDownloadVideos", saved, 103, &DebugOptions::autoDownloadVideos, &DebugOptions::SetAutoDownloadVideos));
    options.push_back(boolOption("autoSelectGame", saved, 104, &DebugOptions::autoSelectGame, &DebugOptions::SetAutoSelectGame));
    options.push_back(boolOption("skipCostumeSetup", saved, 105, &DebugOptions::skipCostumeSetup, &DebugOptions::SetSkipCostumeSetup));
    options.push_back(action("ResetSaveFileData", saved, 201, &DebugOptions::ResetSaveFileData));
    options.push_back(boolOption("alwaysShowPushNotificationsPrompt", saved, 202, &DebugOptions::alwaysShowPushNotificationsPrompt,
                                 &DebugOptions::SetAlwaysShowPushNotificationsPrompt));
    options.push_back(boolOption("enableTaskSystem", saved, 204, &DebugOptions::enableTaskSystem, &DebugOptions::SetEnableTaskSystem));
    options.push_back(action("ResetTaskSystemState", saved, 205, &DebugOptions::ResetTaskSystemState));
    options.push_back(Option{"locale", "locale", saved, 210, Kind::Locale, [this] { return locale(); },
                             [this](const std::string& code) {
                                 SetLocale(code);
                                 return true;
                             },
                             {}});
    // Having no set function is what makes SetOption reject a value for this entry.
    options.push_back(Option{"connectedDisplays", "Connected displays", runtime, 201, Kind::ReadOnly,
                             [this] { return connectedDisplays(); }, {}, {}});
    options.push_back(boolOption("fastGames", runtime, 206, &DebugOptions::fastGames, &DebugOptions::SetFastGames));
    options.push_back(action("CopyAnalyticsUserId", runtime, 207, &DebugOptions::CopyAnalyticsUserId));
    options.push_back(Option{"guaranteedGame", "guaranteedGame", runtime, std::nullopt, Kind::GameId,
                             [this] { return GameIdMethods::Name(guaranteedGame); },
                             [this](const std::string& name) {
                                 // An unknown game name leaves guaranteedGame as it was.
                                 auto id = GameIdMethods::StringToGameId(name);
                                 if (!id) return false;
                                 guaranteedGame = *id;
                                 return true;
                             },
                             {}});
    options.push_back(boolOption("overrideDeviceDate", daily, std::nullopt, &DebugOptions::overrideDeviceDate,
                                 &DebugOptions::SetOverrideDeviceDate));
    options.push_back(Option{"overridenDeviceDate", "overridenDeviceDate", daily, std::nullopt, Kind::Text,
                             [this] { return overridenDeviceDate(); },
                             [this](const std::string& text) {
                                 if (!IsExactDate(text)) return false;
                                 SetOverridenDeviceDate(text);
                                 return true;
                             },
                             {}});
    // A plain field without accessor methods, so boolOption cannot wrap it and the closures reach
    // it directly.
    options.push_back(Option{"depleteGameOfTheDayCount", "depleteGameOfTheDayCount", daily, std::nullopt, Kind::Bool,
                             [this] { return depleteGameOfTheDayCount ? std::string("true") : std::string("false"); },
                             [this](const std::string& text) { return ParseBool(text, depleteGameOfTheDayCount); }, {}});
    options.push_back(boolOption("overrideGameOfTheDayRefreshTime", daily, std::nullopt,
                                 &DebugOptions::overrideGameOfTheDayRefreshTime, &DebugOptions::SetOverrideGameOfTheDayRefreshTime));
    options.push_back(Option{"gameOfTheDayCountRefreshTime", "gameOfTheDayCountRefreshTime", daily, std::nullopt, Kind::Int,
                             [this] { return std::to_string(gameOfTheDayCountRefreshTime()); },
                             [this](const std::string& text) {
                                 try {
                                     size_t used = 0;
                                     int value = std::stoi(text, &used);
                                     // std::stoi stops at the first character it cannot use: "12x"
                                     // gives 12 with used at 2 against a size of 3, so it is
                                     // refused. Empty text and numbers outside int throw, and the
                                     // catch refuses them.
                                     if (used != text.size()) return false;
                                     SetGameOfTheDayCountRefreshTime(value);
                                     return true;
                                 } catch (...) {
                                     return false;
                                 }
                             },
                             {}});
    options.push_back(action("ResetGameOfTheDayCount", daily, std::nullopt, &DebugOptions::ResetGameOfTheDayCount));
    return options;
}

// Matches on name, not displayName, so the display list is found as "connectedDisplays". The list
// holds closures, so changes made through it act on this object and outlast the list.
bool DebugOptions::SetOption(const std::string& name, const std::string& value) {
    for (Option& option : Options()) {
        if (option.name != name) continue;
        // Actions come first because they have no set function and would fail the test below. The
        // value is ignored for them.
        if (option.kind == Kind::Action) {
            option.invoke();
            return true;
        }
        if (!option.set || !option.set(value)) {
            engine::LogError("DebugOptions: '" + value + "' is not a valid value for " + name);
            return false;
        }
        return true;
    }
    engine::LogError("DebugOptions: no option named '" + name + "'");
    return false;
}
