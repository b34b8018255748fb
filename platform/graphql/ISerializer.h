#pragma once

#include <string>

namespace platform::graphql {

// Anything registered with the client under a GraphQL type name: scalar serializers and input
// formatters alike.
class ISerializer {
public:
    virtual ~ISerializer() = default;
    virtual std::string TypeName() const = 0;
};

}  // namespace platform::graphql
