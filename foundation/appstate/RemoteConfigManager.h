#pragma once

#include "engine/async/Task.h"
#include "engine/reactive/ReactiveProperty.h"
#include "foundation/analytics/AnalyticsValue.h"
#include "foundation/config/RemoteConfig.h"
#include "platform/remoteconfig/IRemoteConfigService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Holds the remote switches as a reactive record, asks the remote-configuration service for new
// values and applies a remote answer. The defaults hold until an answer is applied; nothing in the
// app calls Initialize yet. Main thread only.
class RemoteConfigManager {
public:
    struct UserAttributes {
        float userSeed = 0.0f;
        static UserAttributes Create();
        // {"user_seed": userSeed}
        AnalyticsValue ToUserProperties() const;
    };
    struct AppAttributes {
        static AppAttributes Create() { return {}; }
    };

    static constexpr const char* kProductionEnvironmentId = "6f1b7a52-3c1e-4d8a-9b0e-2a7c5d9e4f10";
    static constexpr const char* kStagingEnvironmentId = "0c4e8d21-95b7-4f3a-a6d2-7e1f3b8c9a54";

    static RemoteConfigManager& instance();

    RemoteConfigManager() = default;
    // A refetch loop that is still waiting, or the service's handler, does nothing once the
    // manager is gone.
    ~RemoteConfigManager() { *alive_ = false; }
    RemoteConfigManager(const RemoteConfigManager&) = delete;
    RemoteConfigManager& operator=(const RemoteConfigManager&) = delete;

    engine::ReactiveProperty<RemoteConfig> remoteConfig{RemoteConfig::DefaultValues()};
    std::string assignmentId;
    bool shouldFetchRemoteConfig = true;

    static std::string EnvironmentId();
    static std::string EnvironmentId(bool isProduction);
    static int fetchRemoteConfigIntervalInSeconds();
    static int FetchIntervalInSeconds(bool isProduction);

    // The backend gateway's current user id, for the service's custom user id; the gateway plugs
    // it in.
    static void SetCurrentUserIdSource(std::function<std::optional<std::string>()> source);

    void Initialize();
    void FetchRemoteConfig();
    void StartFetchingRemoteConfigPeriodically();
    void StopFetchingRemoteConfigPeriodically() { shouldFetchRemoteConfig = false; }
    // A remote answer whose values cannot be read leaves everything as it was and is logged.
    void ApplyRemoteSettings(const platform::ConfigResponse& response);
    // Throws when a list value is not a JSON array of texts; nothing changes then.
    void RefreshRemoteConfigValues();
    std::string ToJson() const;

    static nlohmann::ordered_json ToJsonValue(const RemoteConfig& config);

private:
    // Reads the manager only on the main thread, and only while `alive` holds.
    static engine::Task<> RefetchLoop(RemoteConfigManager* self, std::shared_ptr<bool> alive);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    platform::IRemoteConfigService& Service() const { return platform::IRemoteConfigService::Current(); }
};
