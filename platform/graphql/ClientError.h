#pragma once

#include "platform/graphql/Json.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace platform::graphql {

// One error of an operation result: a GraphQL error the backend sent, or a failure of the
// transport or of reading the reply (then Exception holds it).
struct ClientError {
    std::string Message;
    std::optional<std::string> Code;
    std::optional<Json> Path;       // the backend's "path" array
    std::optional<Json> Locations;  // the backend's "locations" array
    std::exception_ptr Exception;
    Json Extensions = Json::object();
};

using ClientErrors = std::vector<ClientError>;

}  // namespace platform::graphql
