#pragma once

#include "backend/operations/generated/UpdateUserFieldsInput.h"
#include "foundation/util/EloRatingSystem.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

// The logged-in backend user. The stored form (ToStoredJson) never carries the session token;
// the full form (ToJson) does and is used only in memory (Clone).
class ParseCurrentUser {
public:
    ParseCurrentUser(std::optional<std::string> sessionToken, std::optional<std::string> userId,
                     std::optional<std::string> username, std::optional<EloRatingRecord> eloRatingRecordForGlimmerbat);

    std::optional<std::string> sessionToken;
    std::optional<std::string> userId;
    std::optional<std::string> username;
    std::optional<EloRatingRecord> eloRatingRecordForGlimmerbat;
    std::optional<std::string> screenNameForGlimmerbat;
    std::optional<bool> audioChatForGlimmerbat;
    std::optional<std::string> contactEmail;

    // Members in declaration order, none as null; the token only when withToken.
    nlohmann::ordered_json ToJson(bool withToken) const;
    std::string ToStoredJson() const { return ToJson(false).dump(); }
    // Missing members are none, unknown ones ignored; throws on a non-object or a member of the
    // wrong type.
    static std::shared_ptr<ParseCurrentUser> FromJson(const nlohmann::json& json);

    std::shared_ptr<ParseCurrentUser> Clone() const;
    std::shared_ptr<Codegen::UpdateUserFieldsInput> ToUpdateUserFieldsInput() const;
};
