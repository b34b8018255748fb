/*
 * Builds an entity key, refusing a JSON null value.
 */
#include "platform/graphql/EntityId.h"

#include "platform/graphql/Exceptions.h"

namespace platform::graphql {

EntityId::EntityId(std::string name, Json value) : name_(std::move(name)), value_(std::move(value)) {
    // Tests the member, since the parameter has been moved from.
    if (value_.is_null()) throw ArgumentNullException("value");
}

}  // namespace platform::graphql
