#pragma once

#include "engine/base/Cancellation.h"
#include "platform/graphql/HttpClient.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace platform::graphql {

// Plain HTTP GET and HEAD over libcurl, for files the backend serves. Only http:// and https://
// URLs are sent (redirects likewise); anything else fails without a request. Blocks the calling
// thread until the reply; any thread.
class HttpGetRequest {
public:
    // The body lands in result.Body, at most `maxBodyBytes` (a longer body fails). A transfer
    // failure or an HTTP status of 400 or more fails: result.Error holds the reason ("HTTP error
    // 404" for a status) and result.Body is empty.
    static HttpPostResult Get(const std::string& url, size_t maxBodyBytes,
                              const engine::CancellationToken& cancellationToken, std::chrono::milliseconds timeout);
    // As Get, without a body.
    static HttpPostResult Head(const std::string& url, const engine::CancellationToken& cancellationToken,
                               std::chrono::milliseconds timeout);

    // Whether `url` is an http:// or https:// URL (case-insensitive scheme).
    static bool IsHttpUrl(const std::string& url);
};

}  // namespace platform::graphql
