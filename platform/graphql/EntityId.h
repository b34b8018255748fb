#pragma once

#include "platform/graphql/Json.h"

#include <functional>
#include <string>

namespace platform::graphql {

// Key of the entity store: the GraphQL type name and the object's global id. The value is held as
// JSON so that a non-text id can be represented (formatting one is refused).
class EntityId {
public:
    // ArgumentNullException("name") or ("value") when a part is null.
    EntityId(std::string name, Json value);

    const std::string& Name() const { return name_; }
    const Json& Value() const { return value_; }

    bool operator==(const EntityId& other) const { return name_ == other.name_ && value_ == other.value_; }
    bool operator<(const EntityId& other) const {
        return name_ != other.name_ ? name_ < other.name_ : value_ < other.value_;
    }

private:
    std::string name_;
    Json value_;
};

struct EntityIdHash {
    size_t operator()(const EntityId& id) const {
        return std::hash<std::string>()(id.Name()) ^ (std::hash<Json>()(id.Value()) * 31);
    }
};

}  // namespace platform::graphql
