#pragma once

#include "engine/base/Cancellation.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::graphql {

// What a named HTTP client is made with: the address requests go to and the headers every
// request carries.
struct HttpClientConfiguration {
    std::string BaseAddress;
    std::vector<std::pair<std::string, std::string>> DefaultRequestHeaders;
};

struct HttpPostResult {
    long StatusCode = 0;  // 0 when no reply arrived
    std::string Body;
    std::string Error;  // the transfer's failure; empty when a reply arrived
};

// One HTTP client, made for one request and thrown away after it.
class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    // POSTs body to the base address; blocks until the reply or a failure.
    virtual HttpPostResult PostJson(const std::string& body, const engine::CancellationToken& cancellationToken) = 0;
    virtual const HttpClientConfiguration& Configuration() const = 0;
};

}  // namespace platform::graphql
