#include "backend/gateway/GetSessionVideoUrlGQL.h"

#include "backend/gateway/JsonMembers.h"

namespace GraphQLCodeGen {

const char* const GetSessionVideoUrlGQL::GetSessionVideoUrlDocument =
    "\n"
    "        mutation GetSessionVideoUrl($inputParams: Object) {\n"
    "          callCloudCode(input: {functionName: GetSessionVideoUrl, params: $inputParams}) {\n"
    "            result\n"
    "          }\n"
    "        }\n"
    "        ";

nlohmann::ordered_json GetSessionVideoUrlGQL::Variables::ToJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (!inputParams.is_null()) json["inputParams"] = inputParams;
    return json;
}

GetSessionVideoUrlGQL::Response GetSessionVideoUrlGQL::Response::FromJson(const nlohmann::json& data) {
    Response response;
    if (const nlohmann::json* payload = JsonMembers::Object(data, "callCloudCode")) {
        response.callCloudCode = CallCloudCodePayloadSelection{JsonMembers::Value(*payload, "result")};
    }
    return response;
}

GraphQLRequest GetSessionVideoUrlGQL::Request(const std::optional<Variables>& variables) {
    return GraphQLRequest{GetSessionVideoUrlDocument, OperationName, variables ? variables->ToJson() : nlohmann::ordered_json()};
}

engine::Task<GraphQLResponse<GetSessionVideoUrlGQL::Response>> GetSessionVideoUrlGQL::SendMutationAsync(
    const std::shared_ptr<GraphQLHttpClient>& client, const std::optional<Variables>& variables,
    engine::CancellationToken cancellationToken) {
    return client->SendMutationAsync<Response>(Request(variables), std::move(cancellationToken));
}

}  // namespace GraphQLCodeGen
