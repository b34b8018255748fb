#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The product-analytics service: events, super properties, identity and people properties.
// Main thread, except Track, which the upload queue may call from a worker; implementations are
// thread-safe.
//
// Track, PeopleSet and PeopleSetOnce add what the service attaches to a call (its automatic
// properties, and for events the registered super properties, the distinct id and the time)
// into the very object they are given, so a caller that reads the object afterwards sees them.
// The project token is kept by the service and never added to any object or written out.
class IProductAnalyticsService {
public:
    virtual ~IProductAnalyticsService() = default;

    // Sets the project token; the service counts as initialised from then on.
    virtual void Initialize(std::string projectToken) = 0;
    virtual bool IsInitialized() const = 0;

    // `properties` is an object or null (an event without properties of its own).
    virtual void Track(std::string_view eventName, nlohmann::ordered_json* properties) = 0;
    // Every key of `properties` (an object) is attached to later events until registered again.
    virtual void RegisterSuperProperties(const nlohmann::ordered_json& properties) = 0;
    virtual void PeopleSet(nlohmann::ordered_json& properties) = 0;
    // Keeps values that the user already has.
    virtual void PeopleSetOnce(nlohmann::ordered_json& properties) = 0;

    virtual void Identify(std::string_view distinctId) = 0;
    virtual void Alias(std::string_view alias) = 0;
    virtual std::string DistinctId() const = 0;

    virtual void Flush() = 0;
    // Drops the super properties.
    virtual void Clear() = 0;
    // A new anonymous identity without super properties.
    virtual void Reset() = 0;

    // The process-wide service; a local JSON-lines one until another is set.
    static IProductAnalyticsService& Current();
    static void SetCurrent(std::shared_ptr<IProductAnalyticsService> service);
};

}  // namespace platform
