/*
 * Holds the createFile mutation, wraps it with its variables into a request, and reads the name
 * and url of the stored file from the reply. SendMutationAsync builds the request through Request,
 * and the client hands the reply's data to Response::FromJson.
 */
#include "backend/gateway/CreateFileGQL.h"

#include "backend/gateway/JsonMembers.h"

namespace GraphQLCodeGen {

const char* const CreateFileGQL::CreateFileDocument =
    "\n"
    "        mutation createFile($file: Upload!) {\n"
    "          createFile(input: {upload: $file}) {\n"
    "            fileInfo {\n"
    "              name\n"
    "              url\n"
    "            }\n"
    "          }\n"
    "        }\n"
    "        ";

nlohmann::ordered_json CreateFileGQL::Variables::ToJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (!file.is_null()) json["file"] = file;
    return json;
}

CreateFileGQL::Response CreateFileGQL::Response::FromJson(const nlohmann::json& data) {
    Response response;
    if (const nlohmann::json* payload = JsonMembers::Object(data, "createFile")) {
        // Set before "fileInfo" is looked up, so a payload without file info differs from no
        // payload, and the assignment below has an object to write into.
        response.createFile.emplace();
        if (const nlohmann::json* info = JsonMembers::Object(*payload, "fileInfo")) {
            // A missing or null name or url becomes an empty text; one of another kind throws.
            response.createFile->fileInfo = FileInfoSelection{JsonMembers::Text(*info, "name"), JsonMembers::Text(*info, "url")};
        }
    }
    return response;
}

GraphQLRequest CreateFileGQL::Request(const std::optional<Variables>& variables) {
    return GraphQLRequest{CreateFileDocument, OperationName, variables ? variables->ToJson() : nlohmann::ordered_json()};
}

engine::Task<GraphQLResponse<CreateFileGQL::Response>> CreateFileGQL::SendMutationAsync(
    const std::shared_ptr<GraphQLHttpClient>& client, const std::optional<Variables>& variables,
    engine::CancellationToken cancellationToken) {
    return client->SendMutationAsync<Response>(Request(variables), std::move(cancellationToken));
}

}  // namespace GraphQLCodeGen
