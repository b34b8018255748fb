#pragma once

#include "backend/gateway/HttpRequestMessage.h"
#include "engine/base/Cancellation.h"
#include "platform/graphql/HttpClient.h"

#include <chrono>

// Sends one HTTP message over libcurl and blocks until the reply. A transfer that fails, or that
// has not finished within `timeout` (zero: no limit), comes back with its Error set and no status;
// cancellation through the token throws OperationCanceledException.
class HttpTransport {
public:
    static platform::graphql::HttpPostResult Send(const HttpRequestMessage& message,
                                                  const engine::CancellationToken& cancellationToken,
                                                  std::chrono::milliseconds timeout);
};
