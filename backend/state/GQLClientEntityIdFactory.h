#pragma once

#include "platform/graphql/IEntityIdSerializer.h"

#include <string>

namespace Codegen::State {

// The typed client's entity-id serializer: ("GameSession" | "User" | "Survey" | "JumpRopeGameInfo",
// the object's "id"). Holds no state; any thread.
class GQLClientEntityIdFactory final : public platform::graphql::IEntityIdSerializer {
public:
    // KeyNotFoundException for a missing "__typename" or "id"; NotSupportedException for another
    // type name; ArgumentNullException for a JSON null "id".
    platform::graphql::EntityId Parse(const platform::graphql::Json& obj) const override;
    // {"__typename":…,"id":…} compact; NotSupportedException for another type name,
    // InvalidCastException when the id is not text.
    std::string Format(const platform::graphql::EntityId& entityId) const override;

    platform::graphql::EntityId ParseGameSessionEntityId(const platform::graphql::Json& obj, const std::string& type) const;
    platform::graphql::EntityId ParseUserEntityId(const platform::graphql::Json& obj, const std::string& type) const;
    platform::graphql::EntityId ParseSurveyEntityId(const platform::graphql::Json& obj, const std::string& type) const;
    platform::graphql::EntityId ParseJumpRopeGameInfoEntityId(const platform::graphql::Json& obj, const std::string& type) const;
    std::string FormatGameSessionEntityId(const platform::graphql::EntityId& entityId) const;
    std::string FormatUserEntityId(const platform::graphql::EntityId& entityId) const;
    std::string FormatSurveyEntityId(const platform::graphql::EntityId& entityId) const;
    std::string FormatJumpRopeGameInfoEntityId(const platform::graphql::EntityId& entityId) const;
};

}  // namespace Codegen::State
