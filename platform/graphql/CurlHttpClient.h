#pragma once

#include "platform/graphql/HttpClient.h"

namespace platform::graphql {

// An HTTP client over libcurl (one easy handle per request).
class CurlHttpClient : public IHttpClient {
public:
    explicit CurlHttpClient(HttpClientConfiguration configuration);

    HttpPostResult PostJson(const std::string& body, const engine::CancellationToken& cancellationToken) override;
    const HttpClientConfiguration& Configuration() const override { return configuration_; }

private:
    HttpClientConfiguration configuration_;
};

}  // namespace platform::graphql
