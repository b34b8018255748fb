#pragma once

#include "platform/analytics/IAttributionService.h"
#include "platform/jsonlines/JsonLinesFile.h"

#include <filesystem>

namespace platform {

// Local stand-in of the attribution service: one JSON line per event in `file`.
class JsonLinesAttribution final : public IAttributionService {
public:
    explicit JsonLinesAttribution(std::filesystem::path file) : file_(std::move(file)) {}
    void TrackEvent(std::string_view eventName) override;

private:
    JsonLinesFile file_;
};

}  // namespace platform
