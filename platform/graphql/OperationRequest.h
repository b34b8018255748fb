#pragma once

#include "platform/graphql/IDocument.h"
#include "platform/graphql/Json.h"

#include <string>
#include <utility>
#include <vector>

namespace platform::graphql {

// How the document travels: with every request (Default), or as a stored query id.
enum class RequestStrategy { Default = 0, PersistedQuery = 1, AutomaticPersistedQuery = 2 };

// Variables in the order the document declares them; a null value is sent as JSON null.
using OperationVariables = std::vector<std::pair<std::string, Json>>;

// One request of an operation. The document is a process-lifetime object and is not owned.
class OperationRequest {
public:
    OperationRequest(std::string id, std::string name, const IDocument& document, OperationVariables variables,
                     RequestStrategy strategy = RequestStrategy::Default)
        : id_(std::move(id)), name_(std::move(name)), document_(&document), variables_(std::move(variables)),
          strategy_(strategy) {}

    const std::string& Id() const { return id_; }
    const std::string& Name() const { return name_; }
    const IDocument& Document() const { return *document_; }
    const OperationVariables& Variables() const { return variables_; }
    RequestStrategy Strategy() const { return strategy_; }

    // The JSON body: "query" (the document text), "operationName" and, only when there is at
    // least one variable, "variables" in declaration order. The id is not sent.
    Json ToJsonBody() const;

private:
    std::string id_;
    std::string name_;
    const IDocument* document_;
    OperationVariables variables_;
    RequestStrategy strategy_;
};

}  // namespace platform::graphql
