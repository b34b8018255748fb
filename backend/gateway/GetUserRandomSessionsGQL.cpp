#include "backend/gateway/GetUserRandomSessionsGQL.h"

#include "backend/gateway/JsonMembers.h"

namespace GraphQLCodeGen {

const char* const GetUserRandomSessionsGQL::GetUserRandomSessionsDocument =
    "\n"
    "        mutation getUserRandomSessions($inputParams: Object) {\n"
    "          callCloudCode(\n"
    "            input: {functionName: GetUserRandomSessions, params: $inputParams}\n"
    "          ) {\n"
    "            result\n"
    "          }\n"
    "        }\n"
    "        ";

nlohmann::ordered_json GetUserRandomSessionsGQL::Variables::ToJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (!inputParams.is_null()) json["inputParams"] = inputParams;
    return json;
}

GetUserRandomSessionsGQL::Response GetUserRandomSessionsGQL::Response::FromJson(const nlohmann::json& data) {
    Response response;
    if (const nlohmann::json* payload = JsonMembers::Object(data, "callCloudCode")) {
        response.callCloudCode = CallCloudCodePayloadSelection{JsonMembers::Value(*payload, "result")};
    }
    return response;
}

GraphQLRequest GetUserRandomSessionsGQL::Request(const std::optional<Variables>& variables) {
    return GraphQLRequest{GetUserRandomSessionsDocument, OperationName, variables ? variables->ToJson() : nlohmann::ordered_json()};
}

engine::Task<GraphQLResponse<GetUserRandomSessionsGQL::Response>> GetUserRandomSessionsGQL::SendMutationAsync(
    const std::shared_ptr<GraphQLHttpClient>& client, const std::optional<Variables>& variables,
    engine::CancellationToken cancellationToken) {
    return client->SendMutationAsync<Response>(Request(variables), std::move(cancellationToken));
}

}  // namespace GraphQLCodeGen
