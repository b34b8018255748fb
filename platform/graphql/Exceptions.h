#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace platform::graphql {

// The error kinds of the client run time. They are distinct types so callers and tests can tell
// them apart; each carries the message its raiser gives.

// A bad argument; the message names the problem ("runtimeValue", "No serializer for type `ID` found.").
class ArgumentException : public std::invalid_argument {
public:
    explicit ArgumentException(const std::string& message, std::optional<std::string> paramName = std::nullopt)
        : std::invalid_argument(message), paramName_(std::move(paramName)) {}
    const std::optional<std::string>& ParamName() const { return paramName_; }

private:
    std::optional<std::string> paramName_;
};

// A required value was absent. The parameter name may be none (a missing required JSON value).
class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::optional<std::string> paramName = std::nullopt)
        : ArgumentException(MessageFor(paramName), paramName) {}

private:
    static std::string MessageFor(const std::optional<std::string>& paramName) {
        return paramName ? "Value cannot be null. (Parameter '" + *paramName + "')" : "Value cannot be null.";
    }
};

// An unexpected type name or entity kind.
class NotSupportedException : public std::logic_error {
public:
    explicit NotSupportedException(const std::string& message) : std::logic_error(message) {}
};

// A required JSON property is missing.
class KeyNotFoundException : public std::out_of_range {
public:
    explicit KeyNotFoundException(const std::string& message) : std::out_of_range(message) {}
};

// A JSON value of the wrong kind was read.
class InvalidOperationException : public std::logic_error {
public:
    explicit InvalidOperationException(const std::string& message) : std::logic_error(message) {}
};

// A value of another kind than the one required (an entity id whose value is not text).
class InvalidCastException : public std::logic_error {
public:
    explicit InvalidCastException(const std::string& message) : std::logic_error(message) {}
};

// Text that does not have the expected form (JSON, date-time).
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform::graphql
