/*
 * Keeps the process-wide product-analytics service in one shared pointer guarded by one mutex.
 * Creating the local service under the lock means that two threads making the first call cannot
 * each build their own.
 */
#include "platform/analytics/IProductAnalyticsService.h"

#include "platform/analytics/JsonLinesProductAnalytics.h"
#include "platform/analytics/ServicesFolder.h"

#include <mutex>

namespace platform {

namespace {
std::mutex gIProductAnalyticsServiceMutex;
std::shared_ptr<IProductAnalyticsService> gIProductAnalyticsServiceCurrent;
}  // namespace

IProductAnalyticsService& IProductAnalyticsService::Current() {
    std::lock_guard lock(gIProductAnalyticsServiceMutex);
    if (!gIProductAnalyticsServiceCurrent) gIProductAnalyticsServiceCurrent = std::make_shared<JsonLinesProductAnalytics>(ServicesFolder() / "product-analytics.jsonl");
    return *gIProductAnalyticsServiceCurrent;
}

void IProductAnalyticsService::SetCurrent(std::shared_ptr<IProductAnalyticsService> service) {
    std::lock_guard lock(gIProductAnalyticsServiceMutex);
    // Setting null makes the next Current call build a new local service.
    gIProductAnalyticsServiceCurrent = std::move(service);
}

}  // namespace platform
