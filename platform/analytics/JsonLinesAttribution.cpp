/*
 * Writes attribution events as JSON objects holding a name and a time, and keeps the process-wide
 * attribution service. Current creates the local service on first use and SetCurrent replaces it,
 * both under the same mutex.
 */
#include "platform/analytics/JsonLinesAttribution.h"

#include "platform/analytics/ServicesFolder.h"

#include <chrono>
#include <mutex>

namespace platform {

void JsonLinesAttribution::TrackEvent(std::string_view eventName) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // The cast drops the fraction, so an event at 1700000000.9 is written with time 1700000000.
    file_.Append({{"event", eventName}, {"time", std::chrono::duration_cast<std::chrono::seconds>(now).count()}});
}

namespace {
std::mutex gJsonLinesAttributionMutex;
std::shared_ptr<IAttributionService> gJsonLinesAttributionCurrent;
}  // namespace

IAttributionService& IAttributionService::Current() {
    std::lock_guard lock(gJsonLinesAttributionMutex);
    if (!gJsonLinesAttributionCurrent) gJsonLinesAttributionCurrent = std::make_shared<JsonLinesAttribution>(ServicesFolder() / "attribution.jsonl");
    return *gJsonLinesAttributionCurrent;
}

void IAttributionService::SetCurrent(std::shared_ptr<IAttributionService> service) {
    std::lock_guard lock(gJsonLinesAttributionMutex);
    gJsonLinesAttributionCurrent = std::move(service);
}

}  // namespace platform
