#pragma once

#include "engine/base/Cancellation.h"
#include "platform/graphql/OperationRequest.h"
#include "platform/graphql/Response.h"

namespace platform::graphql {

// Sends one request and waits for its reply. Never throws for a failed transfer: the failure
// travels in the response. Thread-safe; several requests may be in flight at once.
class IConnection {
public:
    virtual ~IConnection() = default;
    virtual Response Execute(const OperationRequest& request, const engine::CancellationToken& cancellationToken) = 0;
};

}  // namespace platform::graphql
