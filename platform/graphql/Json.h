#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::graphql {

// JSON value with insertion-ordered members, so written objects keep the order they were built in.
using Json = nlohmann::ordered_json;

// A parsed JSON document, immutable and shared; two documents are the same only by identity.
using JsonDocument = std::shared_ptr<const Json>;

// Reading helpers over Json that raise the client's error kinds instead of nlohmann's:
// a property of a non-object is an InvalidOperationException, a missing required property a
// KeyNotFoundException, a value of the wrong kind an InvalidOperationException.
namespace JsonReader {

// The property's value, or nullptr when it is missing or JSON null.
const Json* GetOptionalProperty(const Json& object, std::string_view name);
// The property's value, JSON null included; KeyNotFoundException when missing.
const Json& GetRequiredProperty(const Json& object, std::string_view name);

std::string ReadString(const Json& value);
double ReadDouble(const Json& value);
// Integral JSON numbers in the signed 32-bit range only; a fraction or an overflow is refused.
int32_t ReadInt32(const Json& value);
bool ReadBoolean(const Json& value);

// Compact text of any value (no indentation, default escaping).
std::string RawText(const Json& value);

}  // namespace JsonReader

// Deepest nesting ParseJson accepts.
constexpr int MaxJsonDepth = 256;

// Parses text as JSON; FormatException when it is not JSON or nests deeper than MaxJsonDepth.
Json ParseJson(std::string_view text);

}  // namespace platform::graphql
