/*
 * Builds the multipart message for a file upload and derives the file part's content type from its
 * name.
 */
#include "backend/gateway/GraphQLCreateFileRequest.h"

#include "platform/graphql/Exceptions.h"

#include <algorithm>
#include <cctype>
#include <map>

std::string GraphQLCreateFileRequest::ContentTypeFor(const std::string& filename) {
    static const std::map<std::string, std::string> types = {
        {"mp4", "video/mp4"},   {"mov", "video/quicktime"}, {"webm", "video/webm"},  {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"}, {"png", "image/png"},       {"gif", "image/gif"},    {"json", "application/json"},
        {"txt", "text/plain"},  {"wav", "audio/wav"},       {"m4a", "audio/mp4"},
    };
    auto dot = filename.find_last_of('.');
    if (dot == std::string::npos) return "application/octet-stream";
    // Only the text after the last dot counts: "clip.final.MP4" gives "mp4", thus "video/mp4". A
    // name ending in a dot gives an empty extension and the default type.
    std::string extension = filename.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto it = types.find(extension);
    return it == types.end() ? "application/octet-stream" : it->second;
}

HttpRequestMessage GraphQLCreateFileRequest::ToHttpRequestMessage(const GraphQLHttpClientOptions& options) const {
    if (!file || !filename) throw platform::graphql::ArgumentException("No file or filename supplied");
    HttpRequestMessage message;
    message.url = options.EndPoint;
    // The part order matters: GraphQL multipart uploads expect "operations", then "map", then the
    // files.
    message.parts.push_back({"operations", Operations, nullptr, std::nullopt, "text/plain; charset=utf-8"});
    message.parts.push_back({"map", Map, nullptr, std::nullopt, "text/plain; charset=utf-8"});
    // The name "0" must match the key in Map. The message only borrows the stream.
    message.parts.push_back({"0", {}, file, filename, ContentTypeFor(*filename)});
    return message;
}
