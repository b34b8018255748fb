#pragma once

#include "platform/graphql/OperationResult.h"
#include "platform/graphql/Response.h"

namespace platform::graphql {

// Turns one transport response into an operation result. Never fails for a reply: every failure
// of reading it becomes a client error of the result.
template <class TResultData>
class IOperationResultBuilder {
public:
    virtual ~IOperationResultBuilder() = default;
    virtual OperationResult<TResultData> Build(const Response& response) const = 0;
};

}  // namespace platform::graphql
