#pragma once

#include "platform/graphql/HttpClient.h"

#include <memory>
#include <string>

namespace platform::graphql {

// Makes a fresh HTTP client with the configuration attached to a client name at that moment.
class IHttpClientFactory {
public:
    virtual ~IHttpClientFactory() = default;
    virtual std::shared_ptr<IHttpClient> CreateClient(const std::string& name) = 0;
};

}  // namespace platform::graphql
