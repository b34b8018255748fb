/*
 * Makes local user records and converts them to and from JSON, treating the creation date as
 * optional throughout.
 */
#include "foundation/storage/UserInfo.h"

#include "engine/base/Guid.h"

#include <chrono>
#include <ctime>

UserInfo UserInfo::CreateNew() {
    UserInfo user;
    user.userId = engine::NewGuid();
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The format below gives 19 characters for a four-digit year, plus the terminator, so 32 is
    // enough.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    user.createdDate = text;
    return user;
}

UserInfo UserInfo::WithUserId(std::string userId) {
    UserInfo user;
    user.userId = std::move(userId);
    return user;
}

void to_json(nlohmann::json& json, const UserInfo& user) {
    json = nlohmann::json::object();
    json["userId"] = user.userId;
    if (user.createdDate) json["createdDate"] = *user.createdDate;
}

void from_json(const nlohmann::json& json, UserInfo& user) {
    // Throws when the id is missing or not text, before `user` has been changed.
    user.userId = json.at("userId").get<std::string>();
    auto created = json.find("createdDate");
    if (created != json.end() && !created->is_null()) {
        user.createdDate = created->get<std::string>();
    } else {
        // `user` may hold an earlier date, so it is cleared; null and absent mean the same.
        user.createdDate.reset();
    }
}
