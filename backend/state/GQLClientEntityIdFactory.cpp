/*
 * Converts between a JSON object's "__typename" and "id" and an EntityId, and writes an EntityId
 * back as compact JSON. Parse and Format each pick a per-kind method by exact type name, and those
 * methods all end in the same two helpers, ParseId and FormatId. A new kind needs a branch in both
 * directions, or its ids could be read but not written.
 */
#include "backend/state/GQLClientEntityIdFactory.h"

#include "platform/graphql/Exceptions.h"

namespace Codegen::State {
namespace {

using platform::graphql::EntityId;
using platform::graphql::Json;
namespace JsonReader = platform::graphql::JsonReader;

// The four kinds are handled alike.
EntityId ParseId(const Json& obj, const std::string& type) {
    // Throws when "id" is missing; a null "id" passes this line and is refused by the next with a
    // different exception. Text is the only kind ReadString accepts, so a numeric id such as 5
    // fails.
    const Json& id = JsonReader::GetRequiredProperty(obj, "id");
    if (id.is_null()) throw platform::graphql::ArgumentNullException("value");
    return EntityId(type, Json(JsonReader::ReadString(id)));
}

// Writes the same two properties that Parse reads, so the text can be parsed back into an equal
// id.
std::string FormatId(const EntityId& entityId) {
    // An EntityId can be built with any JSON value, so the text rule that ParseId enforces has to
    // be checked again here.
    if (!entityId.Value().is_string()) {
        throw platform::graphql::InvalidCastException("Unable to cast the entity id value to a text.");
    }
    Json written = Json::object();
    written["__typename"] = entityId.Name();
    written["id"] = entityId.Value();
    return JsonReader::RawText(written);
}

// Marked noreturn because Parse and Format end with this call and have no return value after it.
[[noreturn]] void Unsupported(const std::string& type) {
    throw platform::graphql::NotSupportedException("Unknown entity type \"" + type + "\".");
}

}  // namespace

EntityId GQLClientEntityIdFactory::Parse(const Json& obj) const {
    const Json& typeName = JsonReader::GetRequiredProperty(obj, "__typename");
    // A type name that is null or not text is reported like an unknown one, with its JSON text in
    // the message. It must be handled before get<std::string>(), which throws the JSON library's
    // own exception for another kind.
    if (!typeName.is_string()) Unsupported(typeName.is_null() ? "null" : JsonReader::RawText(typeName));
    std::string type = typeName.get<std::string>();
    // The comparison is case-sensitive: "user" matches no branch and ends in Unsupported.
    if (type == "GameSession") return ParseGameSessionEntityId(obj, type);
    if (type == "User") return ParseUserEntityId(obj, type);
    if (type == "Survey") return ParseSurveyEntityId(obj, type);
    if (type == "JumpRopeGameInfo") return ParseJumpRopeGameInfoEntityId(obj, type);
    Unsupported(type);
}

std::string GQLClientEntityIdFactory::Format(const EntityId& entityId) const {
    const std::string& type = entityId.Name();
    if (type == "GameSession") return FormatGameSessionEntityId(entityId);
    if (type == "User") return FormatUserEntityId(entityId);
    if (type == "Survey") return FormatSurveyEntityId(entityId);
    if (type == "JumpRopeGameInfo") return FormatJumpRopeGameInfoEntityId(entityId);
    Unsupported(type);
}

EntityId GQLClientEntityIdFactory::ParseGameSessionEntityId(const Json& obj, const std::string& type) const {
    return ParseId(obj, type);
}
EntityId GQLClientEntityIdFactory::ParseUserEntityId(const Json& obj, const std::string& type) const {
    return ParseId(obj, type);
}
EntityId GQLClientEntityIdFactory::ParseSurveyEntityId(const Json& obj, const std::string& type) const {
    return ParseId(obj, type);
}
EntityId GQLClientEntityIdFactory::ParseJumpRopeGameInfoEntityId(const Json& obj, const std::string& type) const {
    return ParseId(obj, type);
}
std::string GQLClientEntityIdFactory::FormatGameSessionEntityId(const EntityId& entityId) const {
    return FormatId(entityId);
}
std::string GQLClientEntityIdFactory::FormatUserEntityId(const EntityId& entityId) const {
    return FormatId(entityId);
}
std::string GQLClientEntityIdFactory::FormatSurveyEntityId(const EntityId& entityId) const {
    return FormatId(entityId);
}
std::string GQLClientEntityIdFactory::FormatJumpRopeGameInfoEntityId(const EntityId& entityId) const {
    return FormatId(entityId);
}

}  // namespace Codegen::State
