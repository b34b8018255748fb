#pragma once

#include <memory>
#include <string_view>

namespace platform {

enum class RemoteLogLevel { Debug, Error };

// The remote-logging service: lines with a level and a text tag, sent when the service has been
// initialised with its application key. Thread-safe.
class IRemoteLogService {
public:
    virtual ~IRemoteLogService() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Log(RemoteLogLevel level, std::string_view tag, std::string_view message) = 0;

    // The process-wide service; a local JSON-lines one (not initialised) until another is set.
    static IRemoteLogService& Current();
    static void SetCurrent(std::shared_ptr<IRemoteLogService> service);
};

}  // namespace platform
