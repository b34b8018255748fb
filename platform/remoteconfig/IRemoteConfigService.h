#pragma once

#include "engine/reactive/Event.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Where the values of a completed fetch came from.
enum class ConfigOrigin { Default, Cached, Remote };

struct ConfigResponse {
    ConfigOrigin requestOrigin = ConfigOrigin::Default;
};

// The remote-configuration service: typed values by key with caller defaults, fetched per
// environment for a user. Main thread only; fetchCompleted is raised on the main thread.
class IRemoteConfigService {
public:
    virtual ~IRemoteConfigService() = default;

    virtual void SetEnvironmentId(std::string_view environmentId) = 0;
    virtual void SetCustomUserId(std::string_view userId) = 0;
    // Both attribute sets are JSON objects.
    virtual void FetchConfigs(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes) = 0;

    // The current app configuration; the default when the key is missing or of another type.
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
    virtual bool GetBool(std::string_view key, bool defaultValue) const = 0;
    virtual std::string assignmentId() const = 0;

    engine::Event<const ConfigResponse&> fetchCompleted;

    // The process-wide service; a fake without values until another is set.
    static IRemoteConfigService& Current();
    static void SetCurrent(std::shared_ptr<IRemoteConfigService> service);
};

}  // namespace platform
