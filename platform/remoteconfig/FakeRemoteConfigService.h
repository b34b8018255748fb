#pragma once

#include "platform/remoteconfig/IRemoteConfigService.h"

#include <vector>

namespace platform {

// Stand-in of the service: holds values and an assignment id set by its owner, records each
// fetch and completes a fetch only when told, with the origin it is given (a remote answer makes
// the pending values current).
class FakeRemoteConfigService final : public IRemoteConfigService {
public:
    struct Fetch {
        nlohmann::json userAttributes;
        nlohmann::json appAttributes;
    };

    void SetEnvironmentId(std::string_view environmentId) override { environmentId_ = std::string(environmentId); }
    void SetCustomUserId(std::string_view userId) override { customUserId_ = std::string(userId); }
    void FetchConfigs(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes) override {
        fetches_.push_back({userAttributes, appAttributes});
    }

    std::string GetString(std::string_view key, std::string_view defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    bool GetBool(std::string_view key, bool defaultValue) const override;
    std::string assignmentId() const override { return assignmentId_; }

    // Values (and the assignment id) that the next remote answer delivers.
    void SetRemoteValues(nlohmann::json values, std::string assignmentId) {
        pendingValues_ = std::move(values);
        pendingAssignmentId_ = std::move(assignmentId);
    }
    void CompleteFetch(ConfigOrigin origin);

    const std::vector<Fetch>& fetches() const { return fetches_; }
    const std::string& environmentId() const { return environmentId_; }
    const std::string& customUserId() const { return customUserId_; }

private:
    const nlohmann::json* Find(std::string_view key) const;

    nlohmann::json values_ = nlohmann::json::object();
    std::string assignmentId_;
    nlohmann::json pendingValues_ = nlohmann::json::object();
    std::string pendingAssignmentId_;
    std::vector<Fetch> fetches_;
    std::string environmentId_;
    std::string customUserId_;
};

}  // namespace platform
