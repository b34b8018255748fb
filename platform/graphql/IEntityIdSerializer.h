#pragma once

#include "platform/graphql/EntityId.h"
#include "platform/graphql/Json.h"

#include <string>

namespace platform::graphql {

// Turns a reply's object into its entity id, and an entity id into its text form.
class IEntityIdSerializer {
public:
    virtual ~IEntityIdSerializer() = default;
    virtual EntityId Parse(const Json& obj) const = 0;
    virtual std::string Format(const EntityId& entityId) const = 0;
};

}  // namespace platform::graphql
