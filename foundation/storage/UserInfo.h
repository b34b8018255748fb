#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The local user of this installation, kept in the save file under "localUser".
struct UserInfo {
    std::string userId;
    std::optional<std::string> createdDate;  // UTC, "yyyy-MM-ddTHH:mm:ss"; unset for a converted user

    // A new user: a fresh GUID and the current UTC time.
    static UserInfo CreateNew();
    // An existing backend user's id; no creation date.
    static UserInfo WithUserId(std::string userId);

    bool operator==(const UserInfo&) const = default;
};

// Serialised with member names "userId" and "createdDate" (absent when unset). Reading requires
// "userId" to be text.
void to_json(nlohmann::json& json, const UserInfo& user);
void from_json(const nlohmann::json& json, UserInfo& user);
