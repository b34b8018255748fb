#pragma once

#include "platform/graphql/HttpClient.h"
#include "platform/graphql/IConnection.h"

#include <functional>
#include <memory>

namespace platform::graphql {

// Sends requests as JSON POSTs, each on a fresh client from createClient (called per request, so
// each request carries the caller's configuration at that moment).
// A transfer failure gives a response with the failure and no body; a reply that is not JSON, or
// whose status is not 2xx, gives the failure and, when the body is JSON, the body too.
class HttpConnection : public IConnection {
public:
    explicit HttpConnection(std::function<std::shared_ptr<IHttpClient>()> createClient);

    Response Execute(const OperationRequest& request, const engine::CancellationToken& cancellationToken) override;

private:
    std::function<std::shared_ptr<IHttpClient>()> createClient_;
};

}  // namespace platform::graphql
