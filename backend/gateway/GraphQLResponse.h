#pragma once

#include "backend/gateway/GraphQLError.h"
#include "backend/gateway/JsonMembers.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A plain reply: "data" read as T (T::FromJson; absent or null: none) and "errors" (absent or
// null: none). A reply that is not such an object (or nests deeper than the typed client allows)
// throws std::runtime_error.
template <class T>
struct GraphQLResponse {
    std::optional<T> Data;
    std::optional<std::vector<GraphQLError>> Errors;

    static GraphQLResponse Read(const std::string& body) {
        auto json = JsonMembers::Parse(body);
        if (!json.is_object()) throw std::runtime_error("The GraphQL reply is not a JSON object.");
        GraphQLResponse response;
        if (auto errors = json.find("errors"); errors != json.end() && !errors->is_null()) {
            if (!errors->is_array()) throw std::runtime_error("The GraphQL reply's errors are not a list.");
            response.Errors.emplace();
            for (const auto& error : *errors) {
                auto message = error.is_object() ? error.find("message") : error.end();
                if (!error.is_object() || message == error.end() || !message->is_string()) {
                    throw std::runtime_error("A GraphQL error of the reply has no message.");
                }
                response.Errors->push_back(GraphQLError{message->get<std::string>()});
            }
        }
        if (auto data = json.find("data"); data != json.end() && !data->is_null()) response.Data = T::FromJson(*data);
        return response;
    }
};
