#pragma once

#include "platform/graphql/IHttpClientFactory.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace platform::graphql {

// Named configurations over libcurl clients. A configuration is a list of functions run, in the
// order attached, on a new HttpClientConfiguration for every client made, so a header the caller
// changes later is on the next client. Thread-safe.
class CurlHttpClientFactory : public IHttpClientFactory {
public:
    using Configure = std::function<void(HttpClientConfiguration&)>;

    void AddConfiguration(const std::string& name, Configure configure);

    std::shared_ptr<IHttpClient> CreateClient(const std::string& name) override;

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<Configure>> configurations_;
};

}  // namespace platform::graphql
