#pragma once

#include "platform/graphql/ClientError.h"

#include <stdexcept>

namespace platform::graphql {

// A failure carrying client errors (possibly none, as when an entity is missing from a snapshot).
class GraphQLClientException : public std::runtime_error {
public:
    explicit GraphQLClientException(ClientErrors errors)
        : std::runtime_error(errors.empty() ? "Unknown GraphQL client error." : errors.front().Message),
          errors_(std::move(errors)) {}
    const ClientErrors& Errors() const { return errors_; }

private:
    ClientErrors errors_;
};

}  // namespace platform::graphql
