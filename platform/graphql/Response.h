#pragma once

#include "platform/graphql/Json.h"

#include <exception>
#include <optional>
#include <string>

namespace platform::graphql {

// What the transport hands to a result builder: the reply parsed as JSON (when there was one)
// and the transport failure (when there was one). Both may be present.
struct Response {
    std::optional<Json> Body;
    std::exception_ptr Exception;
};

}  // namespace platform::graphql
