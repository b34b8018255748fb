/*
 * Keeps log lines in memory under a mutex, so a test can read them while other threads log.
 */
#pragma once

#include "platform/remotelog/IRemoteLogService.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Test double: records every line it is sent.
class RecordingRemoteLog final : public IRemoteLogService {
public:
    struct Line {
        RemoteLogLevel level;
        std::string tag;
        std::string message;
    };

    explicit RecordingRemoteLog(bool initialized = true) : initialized_(initialized) {}
    bool IsInitialized() const override { return initialized_; }
    // Records whatever initialized_ says, so a test can also see lines sent while the service
    // reports itself uninitialised.
    void Log(RemoteLogLevel level, std::string_view tag, std::string_view message) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(tag), std::string(message)});
    }
    // Returns a copy taken under the lock; later lines do not change it.
    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool initialized_;

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace platform
