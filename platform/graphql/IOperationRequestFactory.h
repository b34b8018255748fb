#pragma once

#include "platform/graphql/OperationRequest.h"

#include <typeindex>

namespace platform::graphql {

// An operation object in its role of making requests from ready variables.
class IOperationRequestFactory {
public:
    virtual ~IOperationRequestFactory() = default;
    virtual std::type_index ResultType() const = 0;
    virtual OperationRequest Create(const OperationVariables& variables) const = 0;
};

}  // namespace platform::graphql
