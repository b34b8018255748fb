#pragma once

#include "engine/base/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

struct LogLine {
    LogLevel level;
    std::string message;
};

// Collects engine log lines while alive (all levels) and silences the console unless
// JH_TEST_LOG=1 is set. Thread-safe.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Messages(LogLevel level) const;
    // Lines containing `text`, at `level` or any level.
    int Count(std::string_view text) const;
    int Count(LogLevel level, std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    int sink_ = 0;
    LogLevel previousLevel_;
};

}  // namespace engine::testing
