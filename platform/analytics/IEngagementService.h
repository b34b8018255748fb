#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The customer-engagement service: custom events with text properties, user attributes, the
// current user and its e-mail. Thread-safe.
class IEngagementService {
public:
    // The user attribute under which the product-analytics service links its users to this one.
    static constexpr const char* kExternalIdKey = "$engagement_external_id";

    virtual ~IEngagementService() = default;
    virtual void LogCustomEvent(std::string_view eventName) = 0;
    virtual void LogCustomEvent(std::string_view eventName, const std::map<std::string, std::string>& properties) = 0;
    virtual void SetCustomUserAttribute(std::string_view key, std::string_view value) = 0;
    virtual void ChangeUser(std::string_view userId) = 0;
    virtual void SetEmail(std::string_view email) = 0;

    // The process-wide service; a local JSON-lines one until another is set.
    static IEngagementService& Current();
    static void SetCurrent(std::shared_ptr<IEngagementService> service);
};

}  // namespace platform
