/*
 * Builds the JSON body of a request from its document, name and variables.
 */
#include "platform/graphql/OperationRequest.h"

namespace platform::graphql {

Json OperationRequest::ToJsonBody() const {
    Json body = Json::object();
    auto bytes = document_->Body();
    // The length is passed explicitly, so the document bytes need no terminating zero.
    body["query"] = std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    body["operationName"] = name_;
    if (!variables_.empty()) {
        Json variables = Json::object();
        for (const auto& [name, value] : variables_) variables[name] = value;
        body["variables"] = std::move(variables);
    }
    return body;
}

}  // namespace platform::graphql
