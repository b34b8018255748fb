#pragma once

#include <stdexcept>

namespace platform::graphql {

// A request that got no reply from the backend: the transfer itself failed (no connection, a
// time-out, a name that does not resolve). The message is the transfer's own.
class BackendUnreachableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform::graphql
