/*
 * Turns a decoded reply into an operation result in one fixed order: transport failure first, then
 * "data", then "errors". The caller passes buildData, which does the reading specific to one
 * operation; the leaf readers, type-name check and kind check here are the pieces such a function
 * can use. They report trouble by throwing, and Build catches what escapes buildData and turns it
 * into a client error carrying the reply's text. Nothing here keeps state between calls.
 */
#pragma once

#include "platform/graphql/ClientError.h"
#include "platform/graphql/DateTimeOffset.h"
#include "platform/graphql/EntityId.h"
#include "platform/graphql/Exceptions.h"
#include "platform/graphql/ILeafValueParser.h"
#include "platform/graphql/JsonErrorParser.h"
#include "platform/graphql/OperationResult.h"
#include "platform/graphql/Response.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Codegen::State::BuildRules {

// The frame every result builder shares, and its leaf readers. An absent JSON value (missing or
// JSON null) fails a non-nullable reader with ArgumentNullException() and gives none otherwise;
// a value of the wrong JSON kind fails with the JSON reader's InvalidOperationException.

using platform::graphql::Json;

// Rethrowing is the only portable way to look inside an exception_ptr. The pointer must hold an
// exception, because rethrowing an empty one is undefined. Something thrown that is not a
// std::exception has no what(), so it gets the fixed text.
inline std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error.";
    }
}

// One client error for a failure: its message, the failure itself, and "body" with the raw text
// of the reply's root value (null when there was no body).
inline platform::graphql::ClientError ErrorFor(const std::exception_ptr& error, const std::optional<Json>& body) {
    platform::graphql::ClientError clientError;
    clientError.Message = MessageOf(error);
    clientError.Exception = error;
    // The body is stored as a JSON string, not as nested JSON: a reply [1,2] is kept as the text
    // "[1,2]".
    clientError.Extensions["body"] = body ? Json(platform::graphql::JsonReader::RawText(*body)) : Json();
    return clientError;
}

// Gives the factory, data, info and errors of one reply. buildData takes the "data" object and
// returns the data with its info as a pair; both are set only after it has returned, so a throw
// inside it leaves neither.
template <class TResult, class TBuildData>
platform::graphql::OperationResult<TResult> Build(
    const platform::graphql::Response& response,
    const std::shared_ptr<const platform::graphql::ITypedOperationResultDataFactory<TResult>>& factory,
    const TBuildData& buildData) {
    platform::graphql::OperationResult<TResult> result;
    // Set before the first return, so a failed or empty result carries the factory too.
    result.DataFactory = factory;
    // A transport failure wins even when a body is present: the body is then only quoted in the
    // error and its own "errors" are not parsed.
    if (response.Exception) {
        result.Errors = platform::graphql::ClientErrors{ErrorFor(response.Exception, response.Body)};
        return result;
    }
    // With neither an exception nor a body the result has no data and no errors.
    if (!response.Body) return result;
    const Json& root = *response.Body;
    try {
        // A missing "data" gives a null pointer and is no failure by itself; the reply may consist
        // of "errors" alone.
        const Json* data = platform::graphql::JsonReader::GetOptionalProperty(root, "data");
        // A "data" of another kind is a malformed reply, not an empty success.
        if (data != nullptr && !data->is_null() && !data->is_object()) {
            throw platform::graphql::FormatException("The reply's \"data\" is not an object.");
        }
        // Absent and null "data" both skip the build, so {"data":null,"errors":[...]} goes
        // straight on to its errors.
        if (data != nullptr && data->is_object()) {
            auto [resultData, info] = buildData(*data);
            result.Data = std::move(resultData);
            result.DataInfo = std::move(info);
        }
    } catch (...) {
        // Returning here drops the reply's own "errors": a reply whose data cannot be read gives
        // exactly one client error.
        result.Errors = platform::graphql::ClientErrors{ErrorFor(std::current_exception(), response.Body)};
        return result;
    }
    // A separate try block, so that errors which cannot be parsed are replaced by one client error
    // while data already built stays in the result.
    try {
        auto errors = root.find("errors");
        if (errors != root.end()) result.Errors = platform::graphql::JsonErrorParser::ParseErrors(*errors);
    } catch (...) {
        result.Errors = platform::graphql::ClientErrors{ErrorFor(std::current_exception(), response.Body)};
    }
    return result;
}

// The object's "__typename", which must equal the expected name.
inline std::string ReadTypename(const Json& object, const char* expected) {
    // A missing property throws from GetRequiredProperty, before any comparison is made.
    std::string name = platform::graphql::JsonReader::ReadString(platform::graphql::JsonReader::GetRequiredProperty(object, "__typename"));
    if (name != expected) {
        throw platform::graphql::NotSupportedException("Unexpected type name \"" + name + "\"; expected \"" + expected + "\".");
    }
    return name;
}

// Guards a parsed id before it is used as a reference to one kind of entity; the comparison is
// exact, including case.
inline void RequireKind(const platform::graphql::EntityId& id, const char* kind) {
    if (id.Name() != kind) {
        throw platform::graphql::NotSupportedException("Unexpected entity kind \"" + id.Name() + "\"; expected \"" + kind + "\".");
    }
}

// Only a null pointer counts as absent here, so a caller holding a JSON null must pass nullptr
// instead, as NonNullableTextArray does. The JSON kind is checked by the reader before the parser
// sees the text.
template <class TParser>
std::string NonNullableText(const TParser& parser, const Json* value) {
    if (value == nullptr) throw platform::graphql::ArgumentNullException();
    return parser.Parse(platform::graphql::JsonReader::ReadString(*value));
}
template <class TParser>
std::optional<std::string> NullableText(const TParser& parser, const Json* value) {
    if (value == nullptr) return std::nullopt;
    return parser.Parse(platform::graphql::JsonReader::ReadString(*value));
}
template <class TParser>
int32_t NonNullableInt32(const TParser& parser, const Json* value) {
    if (value == nullptr) throw platform::graphql::ArgumentNullException();
    return parser.Parse(platform::graphql::JsonReader::ReadInt32(*value));
}
template <class TParser>
double NonNullableDouble(const TParser& parser, const Json* value) {
    if (value == nullptr) throw platform::graphql::ArgumentNullException();
    return parser.Parse(platform::graphql::JsonReader::ReadDouble(*value));
}
template <class TParser>
std::optional<double> NullableDouble(const TParser& parser, const Json* value) {
    if (value == nullptr) return std::nullopt;
    return parser.Parse(platform::graphql::JsonReader::ReadDouble(*value));
}
template <class TParser>
bool NonNullableBoolean(const TParser& parser, const Json* value) {
    if (value == nullptr) throw platform::graphql::ArgumentNullException();
    return parser.Parse(platform::graphql::JsonReader::ReadBoolean(*value));
}
template <class TParser>
std::optional<bool> NullableBoolean(const TParser& parser, const Json* value) {
    if (value == nullptr) return std::nullopt;
    return parser.Parse(platform::graphql::JsonReader::ReadBoolean(*value));
}
// Times travel as JSON text; the parser turns that text into the offset time.
template <class TParser>
platform::graphql::DateTimeOffset NonNullableDateTime(const TParser& parser, const Json* value) {
    if (value == nullptr) throw platform::graphql::ArgumentNullException();
    return parser.Parse(platform::graphql::JsonReader::ReadString(*value));
}
template <class TParser>
std::optional<platform::graphql::DateTimeOffset> NullableDateTime(const TParser& parser, const Json* value) {
    if (value == nullptr) return std::nullopt;
    return parser.Parse(platform::graphql::JsonReader::ReadString(*value));
}
// The value goes to the parser as it stands, with no leaf reader in between, so this function
// checks no JSON kind.
template <class TParser>
platform::graphql::JsonDocument JsonDocumentValue(const TParser& parser, const Json* value) {
    if (value == nullptr) return nullptr;
    return parser.Parse(*value);
}
// A list of required texts: every element counts, so a JSON null element fails.
template <class TParser>
std::shared_ptr<const std::vector<std::string>> NonNullableTextArray(const TParser& parser, const Json* value) {
    if (value == nullptr) return nullptr;
    if (!value->is_array()) throw platform::graphql::InvalidOperationException("A list was expected.");
    auto list = std::make_shared<std::vector<std::string>>();
    // JSON null elements become nullptr so that NonNullableText throws its absent-value exception.
    // One bad element abandons the whole list: ["a",null] gives no partial result.
    for (const auto& element : *value) list->push_back(NonNullableText(parser, element.is_null() ? nullptr : &element));
    return list;
}

}  // namespace Codegen::State::BuildRules
