#pragma once

#include "platform/graphql/ClientError.h"
#include "platform/graphql/Json.h"

namespace platform::graphql {

// Turns the reply's "errors" value (an array of GraphQL error objects) into client errors.
// Fails with the JSON reader's errors when the value is not an array of objects with a text "message".
namespace JsonErrorParser {
ClientErrors ParseErrors(const Json& errors);
}

}  // namespace platform::graphql
