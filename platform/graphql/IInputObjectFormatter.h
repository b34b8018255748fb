#pragma once

#include "platform/graphql/IInputValueFormatter.h"

namespace platform::graphql {

class ISerializerResolver;

// The formatter of a GraphQL input type. The resolver calls Initialize once, after every
// serializer is registered and before any formatting, so a formatter can resolve the formatters
// of its fields by name.
class IInputObjectFormatter : public IInputValueFormatter {
public:
    virtual void Initialize(const ISerializerResolver& serializerResolver) = 0;
};

}  // namespace platform::graphql
