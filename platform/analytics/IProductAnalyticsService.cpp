#include "platform/analytics/IProductAnalyticsService.h"

#include "platform/analytics/JsonLinesProductAnalytics.h"
#include "platform/analytics/ServicesFolder.h"

#include <mutex>

namespace platform {

namespace {
std::mutex gMutex;
std::shared_ptr<IProductAnalyticsService> gCurrent;
}  // namespace

IProductAnalyticsService& IProductAnalyticsService::Current() {
    std::lock_guard lock(gMutex);
    if (!gCurrent) gCurrent = std::make_shared<JsonLinesProductAnalytics>(ServicesFolder() / "product-analytics.jsonl");
    return *gCurrent;
}

void IProductAnalyticsService::SetCurrent(std::shared_ptr<IProductAnalyticsService> service) {
    std::lock_guard lock(gMutex);
    gCurrent = std::move(service);
}

}  // namespace platform
