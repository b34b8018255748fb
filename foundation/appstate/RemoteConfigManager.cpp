/*
 * Asks the configuration service for the remote switches and publishes an answer as one record.
 * Initialize hooks up the answer handler, sets the environment and user id, sends the first
 * request and starts a loop that repeats it. The answer arrives through the handler in
 * ApplyRemoteSettings, which for a remote origin has RefreshRemoteConfigValues read the values out
 * of the service. The handler and the loop share the `alive_` flag, which tells them whether the
 * manager still exists.
 */
#include "foundation/appstate/RemoteConfigManager.h"

#include "engine/async/Awaitables.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"

#include <fmt/format.h>

#include <mutex>

namespace {

std::mutex gSourceMutex;
// Empty until a source is plugged in; Initialize then leaves the service's custom user id alone.
std::function<std::optional<std::string>()> gCurrentUserId;

// A float as the shortest decimal that reads back as it, so 0.1f is written 0.1.
double ShortestDecimal(float value) { return std::stod(fmt::format("{}", value)); }

nlohmann::ordered_json UserAttributesJson(const RemoteConfigManager::UserAttributes& attributes) {
    return {{"userSeed", ShortestDecimal(attributes.userSeed)}};
}

// Throws on text that is not JSON and on a list with an element that is not a string, such as [1].
// The refresh relies on this to stop before it publishes anything.
std::vector<std::string> ParseTextList(const std::string& text) {
    return nlohmann::json::parse(text).get<std::vector<std::string>>();
}

}  // namespace

RemoteConfigManager::UserAttributes RemoteConfigManager::UserAttributes::Create() {
    return UserAttributes{PlayerPrefsStore::userSeed()};
}

// The analytics key is written user_seed, while the service's attributes use userSeed; the two are
// separate names for the same value.
AnalyticsValue RemoteConfigManager::UserAttributes::ToUserProperties() const {
    return AnalyticsValue::Object().Set("user_seed", userSeed);
}

RemoteConfigManager& RemoteConfigManager::instance() {
    static RemoteConfigManager manager;
    return manager;
}

std::string RemoteConfigManager::EnvironmentId() { return EnvironmentId(PlatformUtils::isProduction); }

// Takes the flag as an argument, so both results can be had whatever the platform flag says.
std::string RemoteConfigManager::EnvironmentId(bool isProduction) {
    return isProduction ? kProductionEnvironmentId : kStagingEnvironmentId;
}

int RemoteConfigManager::fetchRemoteConfigIntervalInSeconds() { return FetchIntervalInSeconds(PlatformUtils::isProduction); }

int RemoteConfigManager::FetchIntervalInSeconds(bool isProduction) { return isProduction ? 3600 : 120; }

void RemoteConfigManager::SetCurrentUserIdSource(std::function<std::optional<std::string>()> source) {
    std::lock_guard lock(gSourceMutex);
    gCurrentUserId = std::move(source);
}

void RemoteConfigManager::Initialize() {
    // The handler is in place before the request goes out, so the answer finds it. Environment and
    // user id also have to be set before the fetch that should use them.
    platform::IRemoteConfigService& service = Service();
    // The service may outlive this manager; a destroyed manager's handler does nothing.
    service.fetchCompleted.Set(this, [this, alive = alive_](const platform::ConfigResponse& response) {
        if (*alive) ApplyRemoteSettings(response);
    });
    service.SetEnvironmentId(EnvironmentId());
    std::function<std::optional<std::string>()> source;
    {
        // The source is copied under the lock and called after its release, so a slow source, or
        // one that sets a new source, does not block on this mutex.
        std::lock_guard lock(gSourceMutex);
        source = gCurrentUserId;
    }
    if (source) {
        if (std::optional<std::string> userId = source(); userId && !userId->empty()) service.SetCustomUserId(*userId);
    }
    FetchRemoteConfig();
    StartFetchingRemoteConfigPeriodically();
}

void RemoteConfigManager::FetchRemoteConfig() {
    UserAttributes user = UserAttributes::Create();
    nlohmann::ordered_json userJson = UserAttributesJson(user);
    nlohmann::ordered_json appJson = nlohmann::ordered_json::object();
    Logger::Log(std::string("[RemoteConfigManager] Fetching remote config. environment = ") +
                (PlatformUtils::isProduction ? "production" : "staging") + ". userAttributes = " + userJson.dump() +
                ". appAttributes = " + appJson.dump() + ".");
    // The ordered form keeps the log text in written order; the service takes the plain json type,
    // hence the conversion.
    Service().FetchConfigs(nlohmann::json(userJson), nlohmann::json(appJson));
}

void RemoteConfigManager::StartFetchingRemoteConfigPeriodically() {
    // Set again here so that a start after a stop works; the loop ends when it finds the flag
    // false.
    shouldFetchRemoteConfig = true;
    RefetchLoop(this, alive_).Forget("RemoteConfigManager.RefetchLoop");
}

engine::Task<> RemoteConfigManager::RefetchLoop(RemoteConfigManager* self, std::shared_ptr<bool> alive) {
    co_await engine::SwitchToThreadPool();
    // The delays are frame-timed and the flag is main-thread state, so the loop runs there.
    co_await engine::SwitchToMainThread();
    // `alive` is tested before `self` is touched, because `self` dangles once the manager is
    // destroyed. The loop waits first, as Initialize has already sent a request.
    while (*alive && self->shouldFetchRemoteConfig) {
        co_await engine::Delay(fetchRemoteConfigIntervalInSeconds());
        // Both conditions are tested again because the manager may have been stopped or destroyed
        // during the wait.
        if (*alive && self->shouldFetchRemoteConfig) self->FetchRemoteConfig();
    }
}

void RemoteConfigManager::ApplyRemoteSettings(const platform::ConfigResponse& response) {
    // Default and cached origins return before the refresh, so the record and the assignment id
    // keep the values they have.
    switch (response.requestOrigin) {
        case platform::ConfigOrigin::Default:
            Logger::Log("[RemoteConfigManager] No remote config available. Using default values.");
            return;
        case platform::ConfigOrigin::Cached:
            Logger::Log("[RemoteConfigManager] No remote config available. Using cached values.");
            return;
        case platform::ConfigOrigin::Remote: break;
    }
    Logger::Log("[RemoteConfigManager] Successfully loaded remote configs.");
    try {
        RefreshRemoteConfigValues();
    } catch (const std::exception& error) {
        Logger::LogError(std::string("[RemoteConfigManager] Unable to read the remote config: ") + error.what());
        return;
    }
    nlohmann::ordered_json holder = {{"Value", ToJsonValue(remoteConfig.Value())}};
    Logger::Log("[RemoteConfigManager] New remote config: " + holder.dump() + ". Assignment Id = " + assignmentId + ".");
}

void RemoteConfigManager::RefreshRemoteConfigValues() {
    platform::IRemoteConfigService& service = Service();
    // Values are gathered in a local record and published after the last read, so a list that
    // fails to parse cannot leave half of an answer in place.
    RemoteConfig config = RemoteConfig::DefaultValues();
    // The fallback is an empty JSON array, which parses to an empty list.
    config.remoteLogWhitelistUserIds = ParseTextList(service.GetString("remoteLogWhitelistUserIds", "[]"));
    config.remoteLogWhitelistDeviceModels = ParseTextList(service.GetString("remoteLogWhitelistDeviceModels", "[]"));
    config.remoteLogSampleRate = service.GetFloat("remoteLogSampleRate", 0.1f);
    config.enableSetupRecording = service.GetBool("enableSetupRecording", false);
    config.canAccessBazaarParty = service.GetBool("canAccessBazaarParty", false);
    remoteConfig.SetValue(std::move(config));
    assignmentId = service.assignmentId();
    AnalyticsManager::shared().SetUserProperties(UserAttributes::Create().ToUserProperties(), false);
}

nlohmann::ordered_json RemoteConfigManager::ToJsonValue(const RemoteConfig& config) {
    // Each element is a pair that starts with a string, so the JSON library builds an object, not
    // an array; the ordered type keeps the keys in this order.
    return {{"remoteLogWhitelistUserIds", config.remoteLogWhitelistUserIds},
            {"remoteLogWhitelistDeviceModels", config.remoteLogWhitelistDeviceModels},
            {"remoteLogSampleRate", ShortestDecimal(config.remoteLogSampleRate)},
            {"enableSetupRecording", config.enableSetupRecording},
            {"canAccessBazaarParty", config.canAccessBazaarParty}};
}

// The user attributes are read afresh from the preferences, so they can differ from those sent
// with the last fetch.
std::string RemoteConfigManager::ToJson() const {
    nlohmann::ordered_json json = {{"RemoteConfig", ToJsonValue(remoteConfig.Value())},
                                   {"UserAttributes", UserAttributesJson(UserAttributes::Create())},
                                   {"AppAttributes", nlohmann::ordered_json::object()}};
    return json.dump();
}
