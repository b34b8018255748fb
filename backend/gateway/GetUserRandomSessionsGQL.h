/*
 * Ties the random-sessions mutation to the inherited request building, sending and reply reading;
 * callers pass variables, and the document and operation name are filled in here.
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

// The plain request of the cloud function GetUserRandomSessions, sent through callCloudCode.
class GetUserRandomSessionsGQL : public CallCloudCodeGQL {
public:
    static const char* const GetUserRandomSessionsDocument;
    // Matches the document's operation name, which starts in lower case, unlike the cloud
    // function's name inside the mutation; the two are not interchangeable.
    static constexpr const char* OperationName = "getUserRandomSessions";

    // Hides the base's three-argument Request, hence the qualified call in the body.
    static GraphQLRequest Request(const std::optional<Variables>& variables) {
        return CallCloudCodeGQL::Request(GetUserRandomSessionsDocument, OperationName, variables);
    }
    static GraphQLRequest getGetUserRandomSessionsGQL() { return Request(std::nullopt); }
    static engine::Task<GraphQLResponse<Response>> SendMutationAsync(const std::shared_ptr<GraphQLHttpClient>& client,
                                                                     const std::optional<Variables>& variables,
                                                                     engine::CancellationToken cancellationToken) {
        // Builds the request first, then leaves the posting to the base.
        return CallCloudCodeGQL::SendMutationAsync(client, Request(variables), std::move(cancellationToken));
    }
};

}  // namespace GraphQLCodeGen
