/*
 * Turns a log call into one JSON record appended to a file, and drops it while logging is not
 * initialised.
 */
#include "platform/remotelog/JsonLinesRemoteLog.h"

#include <chrono>

namespace platform {

JsonLinesRemoteLog::JsonLinesRemoteLog(std::filesystem::path file) : file_(std::move(file)) {}

// Only whether the key is empty is remembered, so an empty key turns logging off again.
void JsonLinesRemoteLog::Initialize(std::string applicationKey) { initialized_ = !applicationKey.empty(); }

void JsonLinesRemoteLog::Log(RemoteLogLevel level, std::string_view tag, std::string_view message) {
    if (!initialized_) return;
    auto now = std::chrono::system_clock::now();
    file_.Append({{"time", std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count()},
                  {"level", level == RemoteLogLevel::Error ? "error" : "debug"},
                  {"tag", tag},
                  {"message", message}});
}

}  // namespace platform
