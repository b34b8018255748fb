/*
 * Binds one mutation document and its operation name to the sending and reply reading inherited
 * from CallCloudCodeGQL, so callers pass only a client, variables and a token.
 */
#pragma once

#include "backend/gateway/CallCloudCodeGQL.h"
#include "backend/gateway/GraphQLHttpClient.h"
#include "backend/gateway/GraphQLRequest.h"
#include "backend/gateway/GraphQLResponse.h"
#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"

#include <memory>
#include <optional>
#include <utility>

namespace GraphQLCodeGen {

// The plain request of the cloud function GetSessionVideoUrl, sent through callCloudCode.
class GetSessionVideoUrlGQL : public CallCloudCodeGQL {
public:
    static const char* const GetSessionVideoUrlDocument;
    // Must equal the operation name written in the document, as GraphQL servers pick the operation
    // by it.
    static constexpr const char* OperationName = "GetSessionVideoUrl";

    // This overload hides the base's Request, so the call inside has to name the base class.
    static GraphQLRequest Request(const std::optional<Variables>& variables) {
        return CallCloudCodeGQL::Request(GetSessionVideoUrlDocument, OperationName, variables);
    }
    // Carries the document with "variables": null.
    static GraphQLRequest getGetSessionVideoUrlGQL() { return Request(std::nullopt); }
    static engine::Task<GraphQLResponse<Response>> SendMutationAsync(const std::shared_ptr<GraphQLHttpClient>& client,
                                                                     const std::optional<Variables>& variables,
                                                                     engine::CancellationToken cancellationToken) {
        return CallCloudCodeGQL::SendMutationAsync(client, Request(variables), std::move(cancellationToken));
    }
};

}  // namespace GraphQLCodeGen
