#pragma once

#include "platform/analytics/LocalProductAnalytics.h"

#include <mutex>
#include <vector>

namespace platform {

// Test double: behaves as the local service (it attaches the same properties) and keeps every
// record it would send. Starts initialised unless told otherwise.
class RecordingProductAnalytics final : public LocalProductAnalytics {
public:
    explicit RecordingProductAnalytics(bool initialized = true) {
        if (initialized) Initialize("test-token");
        SetTimeSource([] { return 1700000000.0; });
    }

    std::vector<nlohmann::ordered_json> records() const {
        std::lock_guard lock(recordsMutex_);
        return records_;
    }
    // The tracked events only, in order.
    std::vector<nlohmann::ordered_json> events() const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& record : records())
            if (record["type"] == "track") out.push_back(record);
        return out;
    }
    void ClearRecords() {
        std::lock_guard lock(recordsMutex_);
        records_.clear();
    }

protected:
    void Emit(const nlohmann::ordered_json& record) override {
        std::lock_guard lock(recordsMutex_);
        records_.push_back(record);
    }

private:
    mutable std::mutex recordsMutex_;
    std::vector<nlohmann::ordered_json> records_;
};

}  // namespace platform
