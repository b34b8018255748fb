#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// A plain GraphQL request, posted as one JSON object with "query", "operationName" and
// "variables" (null when there are none).
struct GraphQLRequest {
    std::string Query;
    std::optional<std::string> OperationName;
    nlohmann::ordered_json Variables;

    std::string ToJsonBody() const {
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["query"] = Query;
        body["operationName"] = OperationName ? nlohmann::ordered_json(*OperationName) : nlohmann::ordered_json();
        body["variables"] = Variables;
        return body.dump();
    }
};
