/*
 * Records engagement calls in memory so that a test can inspect them afterwards. Events, users and
 * attribute calls are kept in call order, while the attribute map and the e-mail hold just the
 * latest value. One mutex guards all of it, and the getters return copies, so a result does not
 * change when later calls arrive.
 */
#pragma once

#include "platform/analytics/IEngagementService.h"

#include <mutex>
#include <optional>
#include <vector>

namespace platform {

// Test double: keeps every call.
class RecordingEngagement final : public IEngagementService {
public:
    struct Event {
        std::string name;
        // None for an event sent without properties.
        std::optional<std::map<std::string, std::string>> properties;
    };

    void LogCustomEvent(std::string_view eventName) override {
        std::lock_guard lock(mutex_);
        // nullopt keeps this overload distinguishable from an event sent with an empty map.
        events_.push_back({std::string(eventName), std::nullopt});
    }
    void LogCustomEvent(std::string_view eventName, const std::map<std::string, std::string>& properties) override {
        std::lock_guard lock(mutex_);
        events_.push_back({std::string(eventName), properties});
    }
    void SetCustomUserAttribute(std::string_view key, std::string_view value) override {
        std::lock_guard lock(mutex_);
        // Setting is_dev to "false" and then "true" leaves one entry here, "true", but two entries
        // in attributeCalls_, which lets a test notice repeated calls.
        attributes_[std::string(key)] = std::string(value);
        attributeCalls_.emplace_back(key, value);
    }
    void ChangeUser(std::string_view userId) override {
        std::lock_guard lock(mutex_);
        users_.emplace_back(userId);
    }
    void SetEmail(std::string_view email) override {
        std::lock_guard lock(mutex_);
        // Earlier addresses are not kept; the value is empty until the first call.
        email_ = std::string(email);
    }

    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::map<std::string, std::string> attributes() const {
        std::lock_guard lock(mutex_);
        return attributes_;
    }
    std::vector<std::pair<std::string, std::string>> attributeCalls() const {
        std::lock_guard lock(mutex_);
        return attributeCalls_;
    }
    std::vector<std::string> users() const {
        std::lock_guard lock(mutex_);
        return users_;
    }
    std::string email() const {
        std::lock_guard lock(mutex_);
        return email_;
    }

private:
    // Mutable because the const getters lock it too.
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::map<std::string, std::string> attributes_;
    std::vector<std::pair<std::string, std::string>> attributeCalls_;
    std::vector<std::string> users_;
    std::string email_;
};

}  // namespace platform
