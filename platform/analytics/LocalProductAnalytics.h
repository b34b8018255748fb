#pragma once

#include "platform/analytics/IProductAnalyticsService.h"

#include <functional>
#include <mutex>

namespace platform {

// The in-process half of a product-analytics library: keeps the identity and the super
// properties (for this process only) and attaches them to every call. What leaves the process is
// handed to Emit as one JSON record per call ("type" track, people_set, people_set_once, alias,
// identify, flush, reset), without the project token.
class LocalProductAnalytics : public IProductAnalyticsService {
public:
    LocalProductAnalytics();

    void Initialize(std::string projectToken) override;
    bool IsInitialized() const override;
    void Track(std::string_view eventName, nlohmann::ordered_json* properties) override;
    void RegisterSuperProperties(const nlohmann::ordered_json& properties) override;
    void PeopleSet(nlohmann::ordered_json& properties) override;
    void PeopleSetOnce(nlohmann::ordered_json& properties) override;
    void Identify(std::string_view distinctId) override;
    void Alias(std::string_view alias) override;
    std::string DistinctId() const override;
    void Flush() override;
    void Clear() override;
    void Reset() override;

    nlohmann::ordered_json superProperties() const;
    // Unix seconds of an event; the system clock unless a test pins it.
    void SetTimeSource(std::function<double()> now);
    // What the service attaches to every event and people call, as the device reports it.
    static nlohmann::ordered_json AutomaticProperties();

protected:
    // Called with the service's lock held; must not call back into the service.
    virtual void Emit(const nlohmann::ordered_json& record) = 0;

private:
    void People(const char* type, nlohmann::ordered_json& properties);

    mutable std::mutex mutex_;
    bool initialized_ = false;
    std::string token_;
    std::string distinctId_;
    nlohmann::ordered_json superProperties_ = nlohmann::ordered_json::object();
    nlohmann::ordered_json automatic_;
    std::function<double()> now_;
};

}  // namespace platform
