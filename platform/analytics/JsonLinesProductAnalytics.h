#pragma once

#include "platform/analytics/LocalProductAnalytics.h"
#include "platform/jsonlines/JsonLinesFile.h"

#include <filesystem>

namespace platform {

// Local stand-in of the product-analytics service: one JSON line per call in `file`.
class JsonLinesProductAnalytics final : public LocalProductAnalytics {
public:
    explicit JsonLinesProductAnalytics(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& path() const { return file_.path(); }

protected:
    void Emit(const nlohmann::ordered_json& record) override { file_.Append(nlohmann::json(record)); }

private:
    JsonLinesFile file_;
};

}  // namespace platform
