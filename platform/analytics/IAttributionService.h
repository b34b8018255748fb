#pragma once

#include <memory>
#include <string_view>

namespace platform {

// The attribution service: named conversion events without custom data. Thread-safe.
class IAttributionService {
public:
    virtual ~IAttributionService() = default;
    virtual void TrackEvent(std::string_view eventName) = 0;
    // The service's name as shown to developers.
    virtual std::string_view productName() const { return "Attribution"; }

    // The process-wide service; a local JSON-lines one until another is set.
    static IAttributionService& Current();
    static void SetCurrent(std::shared_ptr<IAttributionService> service);
};

}  // namespace platform
