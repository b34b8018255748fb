/*
 * Turns engagement calls into JSON objects whose "type" tells them apart, and keeps the
 * process-wide engagement service behind one mutex. The service holds no current user: a user
 * change or an e-mail is just one more record, so whoever reads the file has to follow the order
 * of the lines to know which user an event belongs to.
 */
#include "platform/analytics/JsonLinesEngagement.h"

#include "platform/analytics/ServicesFolder.h"

#include <mutex>

namespace platform {

void JsonLinesEngagement::LogCustomEvent(std::string_view eventName) {
    // Without a "properties" key, this record stays distinct from an event logged with an empty
    // map, which gets {}.
    file_.Append({{"type", "custom_event"}, {"event", eventName}});
}

void JsonLinesEngagement::LogCustomEvent(std::string_view eventName,
                                         const std::map<std::string, std::string>& properties) {
    file_.Append({{"type", "custom_event"}, {"event", eventName}, {"properties", properties}});
}

void JsonLinesEngagement::SetCustomUserAttribute(std::string_view key, std::string_view value) {
    file_.Append({{"type", "user_attribute"}, {"key", key}, {"value", value}});
}

void JsonLinesEngagement::ChangeUser(std::string_view userId) {
    file_.Append({{"type", "change_user"}, {"user_id", userId}});
}

void JsonLinesEngagement::SetEmail(std::string_view email) { file_.Append({{"type", "email"}, {"email", email}}); }

namespace {
std::mutex gJsonLinesEngagementMutex;
std::shared_ptr<IEngagementService> gJsonLinesEngagementCurrent;
}  // namespace

IEngagementService& IEngagementService::Current() {
    std::lock_guard lock(gJsonLinesEngagementMutex);
    if (!gJsonLinesEngagementCurrent) gJsonLinesEngagementCurrent = std::make_shared<JsonLinesEngagement>(ServicesFolder() / "engagement.jsonl");
    return *gJsonLinesEngagementCurrent;
}

void IEngagementService::SetCurrent(std::shared_ptr<IEngagementService> service) {
    std::lock_guard lock(gJsonLinesEngagementMutex);
    gJsonLinesEngagementCurrent = std::move(service);
}

}  // namespace platform
