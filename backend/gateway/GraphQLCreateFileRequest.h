#pragma once

#include "backend/gateway/GraphQLHttpClientOptions.h"
#include "backend/gateway/HttpRequestMessage.h"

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
    // "application/octet-stream" when unknown. Backends keep a file's extension only with it.
    static std::string ContentTypeFor(const std::string& filename);

    // The POST to the options' endpoint. Throws ArgumentException "No file or filename supplied"
    // when either is missing.
    HttpRequestMessage ToHttpRequestMessage(const GraphQLHttpClientOptions& options) const;
};
