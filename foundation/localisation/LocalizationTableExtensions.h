#pragma once

#include "foundation/localisation/LocalizationTableName.h"

#include <stdexcept>
#include <string>

// A table name outside LocalizationTableName; `paramName` names the argument.
class TableNameOutOfRangeException : public std::out_of_range {
public:
    TableNameOutOfRangeException(std::string paramName, const std::string& message)
        : std::out_of_range(message), paramName_(std::move(paramName)) {}
    const std::string& paramName() const { return paramName_; }

private:
    std::string paramName_;
};

class LocalizationTableExtensions {
public:
    static constexpr const char* kMainTableCollection = "TableCollection-Main";

    // The table collection of a table name. Any other value throws TableNameOutOfRangeException
    // for "tableName" with "Unexpected LocalizationTableName".
    static std::string GetTableReference(LocalizationTableName tableName);
};
