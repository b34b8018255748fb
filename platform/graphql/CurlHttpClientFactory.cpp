/*
 * Stores configuration steps by name and replays them on a blank configuration for each client
 * made.
 */
#include "platform/graphql/CurlHttpClientFactory.h"

#include "platform/graphql/CurlHttpClient.h"

namespace platform::graphql {

void CurlHttpClientFactory::AddConfiguration(const std::string& name, Configure configure) {
    std::lock_guard lock(mutex_);
    configurations_[name].push_back(std::move(configure));
}

std::shared_ptr<IHttpClient> CurlHttpClientFactory::CreateClient(const std::string& name) {
    std::vector<Configure> steps;
    {
        // The steps are copied so that they run outside the lock. A name without steps yields a
        // client with the default configuration.
        std::lock_guard lock(mutex_);
        auto it = configurations_.find(name);
        if (it != configurations_.end()) steps = it->second;
    }
    HttpClientConfiguration configuration;
    for (const auto& step : steps) step(configuration);
    return std::make_shared<CurlHttpClient>(std::move(configuration));
}

}  // namespace platform::graphql
