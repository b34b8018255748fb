#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Severity of an engine console line.
enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// The engine console. Thread-safe: any thread may write; sinks are called on the writing
// thread, one line at a time (a sink never runs concurrently with itself).
// A sink must not write to the log itself.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view message)>;

    static void Write(LogLevel level, std::string_view message);

    // Lines below this level are dropped before any sink sees them. Default: Info.
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();

    // The console sink writes "[level] message" to stderr. On by default.
    static void SetConsoleEnabled(bool enabled);

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    static const char* LevelName(LogLevel level);
    // Parses "debug", "info", "warning" or "error"; false when unknown.
    static bool ParseLevel(std::string_view text, LogLevel& level);
};

void LogDebug(std::string_view message);
void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);

}  // namespace engine
