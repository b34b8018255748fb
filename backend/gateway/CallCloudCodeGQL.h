#pragma once

#include "backend/gateway/GraphQLHttpClient.h"
#include "backend/gateway/GraphQLRequest.h"
#include "backend/gateway/GraphQLResponse.h"
#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace GraphQLCodeGen {

// What the plain requests of cloud functions sent through callCloudCode have in common: their
// variables, their reply and how they are sent. Each cloud function's class adds its document.
class CallCloudCodeGQL {
public:
    struct Variables {
        nlohmann::ordered_json inputParams;  // any JSON value; null: none, left out
        nlohmann::ordered_json ToJson() const;
    };
    struct CallCloudCodePayloadSelection {
        nlohmann::json result;  // any JSON value; null when absent
    };
    struct Response {
        std::optional<CallCloudCodePayloadSelection> callCloudCode;
        static Response FromJson(const nlohmann::json& data);
    };

protected:
    static GraphQLRequest Request(const char* document, const char* operationName,
                                  const std::optional<Variables>& variables);
    static engine::Task<GraphQLResponse<Response>> SendMutationAsync(const std::shared_ptr<GraphQLHttpClient>& client,
                                                                     GraphQLRequest request,
                                                                     engine::CancellationToken cancellationToken);
};

}  // namespace GraphQLCodeGen
