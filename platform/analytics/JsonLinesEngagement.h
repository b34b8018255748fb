#pragma once

#include "platform/analytics/IEngagementService.h"
#include "platform/jsonlines/JsonLinesFile.h"

#include <filesystem>

namespace platform {

// Local stand-in of the engagement service: one JSON line per call in `file`.
class JsonLinesEngagement final : public IEngagementService {
public:
    explicit JsonLinesEngagement(std::filesystem::path file) : file_(std::move(file)) {}

    void LogCustomEvent(std::string_view eventName) override;
    void LogCustomEvent(std::string_view eventName, const std::map<std::string, std::string>& properties) override;
    void SetCustomUserAttribute(std::string_view key, std::string_view value) override;
    void ChangeUser(std::string_view userId) override;
    void SetEmail(std::string_view email) override;

private:
    JsonLinesFile file_;
};

}  // namespace platform
