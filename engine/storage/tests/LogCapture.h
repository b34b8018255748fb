/*
 * Records log lines for tests to search. The constructor registers a sink that appends each line
 * under a mutex, since lines may come from several threads, and the destructor removes it. Readers
 * get copies, so a test can go through them while logging continues.
 */
#pragma once

#include "engine/base/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace engine::testing_support {

// Collects the log lines written while it lives, as "level:message".
class LogCapture {
public:
    LogCapture() {
        id_ = Log::AddSink([this](LogLevel level, std::string_view message) {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::string(Log::LevelName(level)) + ":" + std::string(message));
        });
    }
    ~LogCapture() { Log::RemoveSink(id_); }
    // The registered sink holds this object's address, so a copy would not receive any lines.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Lines containing `part`.
    std::vector<std::string> Matching(const std::string& part) const {
        std::vector<std::string> found;
        // Searches the copy from Lines, which takes the lock itself; locking here as well would
        // deadlock on a non-recursive mutex.
        for (const auto& line : Lines()) {
            if (line.find(part) != std::string::npos) found.push_back(line);
        }
        return found;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int id_ = 0;
};

}  // namespace engine::testing_support
