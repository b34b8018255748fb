#pragma once

#include "backend/gateway/GraphQLHttpClient.h"
#include "backend/gateway/GraphQLRequest.h"
#include "backend/gateway/GraphQLResponse.h"
#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace GraphQLCodeGen {

// The file upload's plain request and reply. The upload itself is sent as the multipart
// GraphQLCreateFileRequest; this class gives its document and the reply read by member name.
class CreateFileGQL {
public:
    static const char* const CreateFileDocument;
    static constexpr const char* OperationName = "createFile";

    struct Variables {
        nlohmann::ordered_json file;  // any value; null: none, left out
        nlohmann::ordered_json ToJson() const;
    };
    struct FileInfoSelection {
        std::string name;
        std::string url;
    };
    struct CreateFilePayloadSelection {
        std::optional<FileInfoSelection> fileInfo;
    };
    struct Response {
        std::optional<CreateFilePayloadSelection> createFile;
        static Response FromJson(const nlohmann::json& data);
    };

    static GraphQLRequest Request(const std::optional<Variables>& variables);
    static GraphQLRequest getCreateFileGQL() { return Request(std::nullopt); }
    static engine::Task<GraphQLResponse<Response>> SendMutationAsync(const std::shared_ptr<GraphQLHttpClient>& client,
                                                                     const std::optional<Variables>& variables,
                                                                     engine::CancellationToken cancellationToken);
};

}  // namespace GraphQLCodeGen
