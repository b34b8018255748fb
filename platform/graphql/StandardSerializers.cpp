/*
 * Defines the built-in scalar serializers as pairs of small conversion functions plugged into
 * ScalarSerializer. The first function of a pair turns the reply's JSON kind into the program
 * value, the second turns the program value back into JSON. Text scalars differ only in their
 * registered name, so one helper makes them all.
 */
#include "platform/graphql/StandardSerializers.h"

#include "platform/graphql/DateTimeOffset.h"
#include "platform/graphql/Json.h"
#include "platform/graphql/ScalarSerializer.h"

#include <cstdint>

namespace platform::graphql {
namespace {

// Serves the scalars whose reply kind and program type are the same, where parsing is a plain
// copy.
template <class T>
T Same(const T& value) {
    return value;
}

template <class T>
Json ToJson(const T& value) {
    return Json(value);
}

template <class TNarrow>
TNarrow Narrow(const int32_t& value) {
    return static_cast<TNarrow>(value);
}

// Parses "Long", whose reply kind is double; the cast drops a fraction toward zero, so 2.9 becomes
// 2 and -2.9 becomes -2.
int64_t Widen(const double& value) {
    return static_cast<int64_t>(value);
}

DateTimeOffset ParseDateTime(const std::string& text) {
    return DateTimeOffset::Parse(text);
}

Json FormatDateTime(const DateTimeOffset& value) {
    return Json(value.ToIsoString());
}

// Copies the value into a document of its own, so the result does not depend on the reply's
// lifetime.
JsonDocument ParseDocument(const Json& value) {
    return std::make_shared<const Json>(value);
}

Json FormatDocument(const JsonDocument& value) {
    // A null document pointer is written as JSON null.
    return value ? *value : Json();
}

std::shared_ptr<ISerializer> Text(const std::string& name) {
    return std::make_shared<ScalarSerializer<std::string, std::string>>(name, &Same<std::string>, &ToJson<std::string>);
}

}  // namespace

std::vector<std::shared_ptr<ISerializer>> CreateStandardSerializers() {
    return {
        Text("String"),
        std::make_shared<ScalarSerializer<bool, bool>>("Boolean", &Same<bool>, &ToJson<bool>),
        std::make_shared<ScalarSerializer<int32_t, int8_t>>("Byte", &Narrow<int8_t>, &ToJson<int8_t>),
        std::make_shared<ScalarSerializer<int32_t, int16_t>>("Short", &Narrow<int16_t>, &ToJson<int16_t>),
        std::make_shared<ScalarSerializer<int32_t, int32_t>>("Int", &Same<int32_t>, &ToJson<int32_t>),
        std::make_shared<ScalarSerializer<double, int64_t>>("Long", &Widen, &ToJson<int64_t>),
        std::make_shared<ScalarSerializer<double, double>>("Float", &Same<double>, &ToJson<double>),
        std::make_shared<ScalarSerializer<double, double>>("Decimal", &Same<double>, &ToJson<double>),
        Text("Url"),
        Text("UUID"),
        Text("ID"),
        std::make_shared<ScalarSerializer<std::string, DateTimeOffset>>("DateTime", &ParseDateTime, &FormatDateTime),
        Text("Date"),
        Text("ByteArray"),
        Text("TimeSpan"),
        CreateJsonDocumentSerializer("Any"),
    };
}

std::shared_ptr<ISerializer> CreateTextSerializer(const std::string& typeName) {
    return Text(typeName);
}

std::shared_ptr<ISerializer> CreateJsonDocumentSerializer(const std::string& typeName) {
    return std::make_shared<ScalarSerializer<Json, JsonDocument>>(typeName, &ParseDocument, &FormatDocument);
}

}  // namespace platform::graphql
