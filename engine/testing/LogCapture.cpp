/*
 * Registers a sink with the engine's Log and keeps the lines it receives, so tests can query them
 * afterwards. The constructor changes process-wide log settings, which the destructor sets again.
 * One mutex guards the lines, because logging threads add to them while a test reads.
 */
#include "engine/testing/LogCapture.h"

#include <cstdlib>

namespace engine::testing {

LogCapture::LogCapture() : previousLevel_(Log::MinimumLevel()) {
    const char* verbose = std::getenv("JH_TEST_LOG");
    // The null check comes first because a string_view cannot be built from a null pointer.
    Log::SetConsoleEnabled(verbose && std::string_view(verbose) == "1");
    Log::SetMinimumLevel(LogLevel::Debug);
    // The sink holds a pointer to this object, so it must be removed before the object goes.
    sink_ = Log::AddSink([this](LogLevel level, std::string_view message) {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(message)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sink_);
    Log::SetMinimumLevel(previousLevel_);
    Log::SetConsoleEnabled(true);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so later log lines do not disturb the caller.
    return lines_;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const LogLine& line : lines_) {
        if (line.level == level) out.push_back(line.message);
    }
    return out;
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const LogLine& line : lines_) count += line.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const LogLine& line : lines_) {
        count += line.level == level && line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine::testing
