#pragma once

#include "platform/analytics/IAttributionService.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Test double: keeps the names of the events it is sent.
class RecordingAttribution final : public IAttributionService {
public:
    void TrackEvent(std::string_view eventName) override {
        std::lock_guard lock(mutex_);
        events_.emplace_back(eventName);
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

}  // namespace platform
