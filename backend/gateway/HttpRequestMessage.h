#pragma once

#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One HTTP POST as the gateway's clients build it: a JSON body, or a multipart form-data body
// when it has parts. A part with a stream is sent from the stream's current position to its end
// while the request runs; the stream must outlive the send.
struct HttpRequestMessage {
    struct Part {
        std::string name;
        std::string text;              // the content, when there is no stream
        std::istream* stream = nullptr;
        std::optional<std::string> filename;
        std::string contentType;       // empty: none of its own
    };

    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string jsonBody;
    std::vector<Part> parts;
};
