/*
 * Pairs a derived class's document with its variables as JSON, posts the pair through the client,
 * and reads the "callCloudCode" member of the reply's data.
 */
#include "backend/gateway/CallCloudCodeGQL.h"

#include "backend/gateway/JsonMembers.h"

#include <utility>

namespace GraphQLCodeGen {

nlohmann::ordered_json CallCloudCodeGQL::Variables::ToJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Null inputParams give {} here, whereas Request given no variables at all sends "variables":
    // null.
    if (!inputParams.is_null()) json["inputParams"] = inputParams;
    return json;
}

CallCloudCodeGQL::Response CallCloudCodeGQL::Response::FromJson(const nlohmann::json& data) {
    Response response;
    // With no payload callCloudCode stays unset; a payload lacking "result" still sets it, holding
    // a null value, so callers can tell the two apart.
    if (const nlohmann::json* payload = JsonMembers::Object(data, "callCloudCode")) {
        response.callCloudCode = CallCloudCodePayloadSelection{JsonMembers::Value(*payload, "result")};
    }
    return response;
}

GraphQLRequest CallCloudCodeGQL::Request(const char* document, const char* operationName,
                                         const std::optional<Variables>& variables) {
    return GraphQLRequest{document, operationName, variables ? variables->ToJson() : nlohmann::ordered_json()};
}

engine::Task<GraphQLResponse<CallCloudCodeGQL::Response>> CallCloudCodeGQL::SendMutationAsync(
    const std::shared_ptr<GraphQLHttpClient>& client, GraphQLRequest request,
    engine::CancellationToken cancellationToken) {
    return client->SendMutationAsync<Response>(std::move(request), std::move(cancellationToken));
}

}  // namespace GraphQLCodeGen
