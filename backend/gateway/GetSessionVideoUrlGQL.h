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

// The plain request of the cloud function GetSessionVideoUrl, sent through callCloudCode.
class GetSessionVideoUrlGQL {
public:
    static const char* const GetSessionVideoUrlDocument;
    static constexpr const char* OperationName = "GetSessionVideoUrl";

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

    static GraphQLRequest Request(const std::optional<Variables>& variables);
    static GraphQLRequest getGetSessionVideoUrlGQL() { return Request(std::nullopt); }
    static engine::Task<GraphQLResponse<Response>> SendMutationAsync(const std::shared_ptr<GraphQLHttpClient>& client,
                                                                     const std::optional<Variables>& variables,
                                                                     engine::CancellationToken cancellationToken);
};

}  // namespace GraphQLCodeGen
