#pragma once

#include "engine/base/Cancellation.h"
#include "platform/graphql/HttpClient.h"

#include <istream>
#include <optional>
#include <string>

// The multipart upload of one file ("operations", "map", then the file as part "0"). The file is
// streamed from its current position into the request body, never read into memory whole.
class GraphQLCreateFileRequest {
public:
    static constexpr const char* Operations =
        "{ \"query\": \"mutation createFile($file: Upload!) { createFile(input: { upload: $file }) { fileInfo { name url } } }\", "
        "\"variables\": { \"file\": null } }";
    static constexpr const char* Map = "{ \"0\": [\"variables.file\"] }";

    std::istream* file = nullptr;
    std::optional<std::string> filename;

    // The content type of the file part, from the name's extension (lower-cased);
    // "application/octet-stream" when unknown.
    static std::string ContentTypeFor(const std::string& filename);

    // Posts the body to configuration.BaseAddress with its headers. Throws ArgumentException
    // "No file or filename supplied" before sending when either is missing; transfer failures are
    // in the result's Error, cancellation throws OperationCanceledException.
    platform::graphql::HttpPostResult Send(const platform::graphql::HttpClientConfiguration& configuration,
                                           const engine::CancellationToken& cancellationToken) const;
};
