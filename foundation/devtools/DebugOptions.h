#pragma once

#include "engine/reactive/Event.h"
#include "foundation/util/GameId.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The developer options: saved ones live in the save file, runtime ones in memory. Read by game
// code on every device; the debug panel lists them. One instance per process, created after the
// first scene has loaded. Main thread only.
class DebugOptions {
public:
    static constexpr const char* kShowRateUsOnStart = "kShowRateUsOnStart";
    static constexpr const char* kAutoDownloadVideo = "kAutoDownloadVideo";
    static constexpr const char* kAutoSelectGame = "kAutoSelectGame";
    static constexpr const char* kSkipCostumeSetup = "kSkipCostumeSetup";
    static constexpr const char* kAlwaysShowPushNotificationsRequest = "kAlwaysShowPushNotificationsRequest";
    static constexpr const char* kEnableTaskSystem = "kEnableTaskSystem";
    static constexpr const char* kOverrideDeviceDate = "kOverrideDeviceDate";
    static constexpr const char* kOverridenDeviceDate = "kOverridenDeviceDate";
    static constexpr const char* kOverrideGameOfTheDayRefreshTime = "kOverrideGameOfTheDayRefreshTime";
    static constexpr const char* kOverridenTime = "kOverridenTime";
    static constexpr const char* kFollowOnInstagramTaskState = "kFollowOnInstagramTaskState";
    static constexpr const char* kGameOfTheDayRecords = "kGameOfTheDayRecords";

    // Empty until created after the first scene.
    static DebugOptions* Current();
    static DebugOptions& CreateCurrent();
    static void DestroyCurrent();

    // What the options reach outside the save file; set by the subsystems that own them.
    struct Services {
        std::function<std::string()> analyticsDistinctId;
        std::function<void(const std::string&)> copyToClipboard;
        std::function<std::vector<std::string>()> connectedDisplays;
        std::function<std::string()> selectedLocaleCode;
        std::function<std::vector<std::string>()> availableLocaleCodes;
        std::function<void(const std::string&)> selectLocale;
        std::function<std::string()> today;  // local date "yyyy-MM-dd"
    };
    static void SetServices(Services services);

    // Raised with the property's name when an option changes by a side effect.
    engine::Event<const std::string&> propertyChanged;

    bool showRateUsOnStart() const;
    void SetShowRateUsOnStart(bool value);
    bool autoDownloadVideos() const;
    void SetAutoDownloadVideos(bool value);
    bool autoSelectGame() const;
    void SetAutoSelectGame(bool value);
    bool skipCostumeSetup() const;
    void SetSkipCostumeSetup(bool value);
    bool alwaysShowPushNotificationsPrompt() const;
    void SetAlwaysShowPushNotificationsPrompt(bool value);
    bool enableTaskSystem() const;
    void SetEnableTaskSystem(bool value);
    bool overrideDeviceDate() const;
    // On: also stores today's date; off: removes the stored date.
    void SetOverrideDeviceDate(bool value);
    // The stored date, or "None".
    std::string overridenDeviceDate() const;
    // Stores the date only when it parses exactly as "yyyy-MM-dd" and is a real date.
    void SetOverridenDeviceDate(const std::string& text);
    bool overrideGameOfTheDayRefreshTime() const;
    void SetOverrideGameOfTheDayRefreshTime(bool value);
    int32_t gameOfTheDayCountRefreshTime() const;
    void SetGameOfTheDayCountRefreshTime(int32_t seconds);
    std::string locale() const;
    // Selects the available locale with that code; an unknown code only logs a warning.
    void SetLocale(const std::string& code);
    std::string connectedDisplays() const;

    bool fastGames() const { return fastGames_; }
    // On: time scale 3; off: time scale 1.
    void SetFastGames(bool value);
    Fizzmoor::Common::GameId guaranteedGame = static_cast<Fizzmoor::Common::GameId>(0);
    bool depleteGameOfTheDayCount = false;

    void ResetSaveFileData();
    void ResetTaskSystemState();
    void ResetGameOfTheDayCount();
    void CopyAnalyticsUserId();

    // The options page: every option with its category and sort priority, as text.
    enum class Kind { Bool, Int, Text, GameId, Locale, ReadOnly, Action };
    struct Option {
        std::string name;
        std::string displayName;
        std::string category;
        std::optional<int> sort;
        Kind kind;
        std::function<std::string()> get;
        std::function<bool(const std::string&)> set;
        std::function<void()> invoke;
    };
    std::vector<Option> Options();
    // Sets (or, for actions, runs) an option by name from text; false with a logged error when the
    // name or the value is not valid.
    bool SetOption(const std::string& name, const std::string& value);

    static bool IsExactDate(const std::string& text);

private:
    bool fastGames_ = false;
};
