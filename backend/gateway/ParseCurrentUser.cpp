/*
 * Converts the current user to and from its JSON form and into the input of a user update. ToJson
 * and FromJson use the same member names, and Clone relies on that by passing the user through
 * both. ToUpdateUserFieldsInput goes another way: it copies selected fields into the typed input
 * and builds a parallel JSON object for the log.
 */
#include "backend/gateway/ParseCurrentUser.h"

#include "foundation/logging/Logger.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

// Leaves the target as it was when the member is absent or null; a value of the wrong type makes
// get throw.
template <class T>
void ReadOptional(const nlohmann::json& json, const char* name, std::optional<T>& target) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return;
    target = it->get<T>();
}

// No value, "" and "  " all count as blank, since all_of is true for an empty range. The unsigned
// char parameter keeps isspace defined for bytes above 127.
bool IsBlank(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Keeps the key in the output with a null value, which ReadOptional reads back as unset.
template <class T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

nlohmann::ordered_json EloJson(const EloRatingRecord& record) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["rating"] = record.rating;
    json["maximumRating"] = record.maximumRating;
    json["numberOfPlayedGames"] = record.numberOfPlayedGames;
    return json;
}

}  // namespace

ParseCurrentUser::ParseCurrentUser(std::optional<std::string> sessionToken_, std::optional<std::string> userId_,
                                   std::optional<std::string> username_,
                                   std::optional<EloRatingRecord> eloRatingRecordForGlimmerbat_)
    : sessionToken(std::move(sessionToken_)),
      userId(std::move(userId_)),
      username(std::move(username_)),
      eloRatingRecordForGlimmerbat(eloRatingRecordForGlimmerbat_) {}

// Without the token its key is left out entirely, not written as null. The other keys are written
// each time, in this order.
nlohmann::ordered_json ParseCurrentUser::ToJson(bool withToken) const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (withToken) json["sessionToken"] = OrNull(sessionToken);
    json["userId"] = OrNull(userId);
    json["username"] = OrNull(username);
    json["eloRatingRecordForGlimmerbat"] =
        eloRatingRecordForGlimmerbat ? EloJson(*eloRatingRecordForGlimmerbat) : nlohmann::ordered_json();
    json["screenNameForGlimmerbat"] = OrNull(screenNameForGlimmerbat);
    json["audioChatForGlimmerbat"] = OrNull(audioChatForGlimmerbat);
    json["contactEmail"] = OrNull(contactEmail);
    return json;
}

std::shared_ptr<ParseCurrentUser> ParseCurrentUser::FromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw std::runtime_error("The stored current user is not a JSON object.");
    auto user = std::make_shared<ParseCurrentUser>(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ReadOptional(json, "sessionToken", user->sessionToken);
    ReadOptional(json, "userId", user->userId);
    ReadOptional(json, "username", user->username);
    if (auto it = json.find("eloRatingRecordForGlimmerbat"); it != json.end() && !it->is_null()) {
        if (!it->is_object()) throw std::runtime_error("The stored Elo record is not a JSON object.");
        EloRatingRecord record;
        // The defaults apply only to absent members; a null or a text in their place throws.
        record.rating = it->value("rating", 0.0f);
        record.maximumRating = it->value("maximumRating", 0.0f);
        record.numberOfPlayedGames = it->value("numberOfPlayedGames", 0);
        user->eloRatingRecordForGlimmerbat = record;
    }
    ReadOptional(json, "screenNameForGlimmerbat", user->screenNameForGlimmerbat);
    ReadOptional(json, "audioChatForGlimmerbat", user->audioChatForGlimmerbat);
    ReadOptional(json, "contactEmail", user->contactEmail);
    return user;
}

// A field is carried over only if both ToJson and FromJson handle it, so a new field must be added
// to both. The token is included, or the copy would lose it.
std::shared_ptr<ParseCurrentUser> ParseCurrentUser::Clone() const {
    return FromJson(nlohmann::json::parse(ToJson(true).dump()));
}

// The username is handed over even when unset, while the other fields are set only when they hold
// something. An emptied screen name or email is therefore skipped and does not clear the earlier
// one. The user id and session token are not part of the input.
std::shared_ptr<Codegen::UpdateUserFieldsInput> ParseCurrentUser::ToUpdateUserFieldsInput() const {
    auto input = std::make_shared<Codegen::UpdateUserFieldsInput>();
    // Written for the log line only; members in the order they are set.
    nlohmann::ordered_json logged = nlohmann::ordered_json::object();
    input->SetUsername(username);
    logged["username"] = OrNull(username);
    if (eloRatingRecordForGlimmerbat) {
        // The input takes another JSON type than the one EloJson builds, so the record crosses
        // over as text.
        auto document = std::make_shared<const platform::graphql::Json>(
            platform::graphql::Json::parse(EloJson(*eloRatingRecordForGlimmerbat).dump()));
        input->SetEloRatingRecordForGlimmerbat(document);
        logged["eloRatingRecordForGlimmerbat"] = EloJson(*eloRatingRecordForGlimmerbat);
    }
    if (!IsBlank(screenNameForGlimmerbat)) {
        Logger::Log("Setting ScreenNameForGlimmerbat");
        input->SetScreenNameForGlimmerbat(screenNameForGlimmerbat);
        logged["screenNameForGlimmerbat"] = *screenNameForGlimmerbat;
    }
    // Tests whether a value is present, not what it is, so any held setting is passed on.
    if (audioChatForGlimmerbat) {
        input->SetAudioChatForGlimmerbat(audioChatForGlimmerbat);
        logged["audioChatForGlimmerbat"] = *audioChatForGlimmerbat;
    }
    if (!IsBlank(contactEmail)) {
        input->SetContactEmail(contactEmail);
        logged["contactEmail"] = *contactEmail;
    }
    Logger::Log("ToUpdateUserFieldsInput = " + logged.dump());
    return input;
}
