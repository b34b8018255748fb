#pragma once

#include "platform/jsonlines/JsonLinesFile.h"
#include "platform/remotelog/IRemoteLogService.h"

#include <atomic>
#include <filesystem>
#include <string>

namespace platform {

// Local stand-in of the remote-logging service: writes each line as JSON to a file once
// Initialize has been called with an application key (which is kept, never written out).
class JsonLinesRemoteLog final : public IRemoteLogService {
public:
    explicit JsonLinesRemoteLog(std::filesystem::path file);

    void Initialize(std::string applicationKey);
    bool IsInitialized() const override { return initialized_; }
    void Log(RemoteLogLevel level, std::string_view tag, std::string_view message) override;

private:
    JsonLinesFile file_;
    std::atomic<bool> initialized_{false};
};

}  // namespace platform
