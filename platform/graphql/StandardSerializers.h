#pragma once

#include "platform/graphql/ISerializer.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::graphql {

// The run time's scalar serializers, in registration order: "String", "Boolean", "Byte", "Short",
// "Int", "Long", "Float", "Decimal", "Url", "UUID", "ID", "DateTime", "Date", "ByteArray",
// "TimeSpan", "Any". Program values: std::string for texts (also Url, UUID, Date, ByteArray and
// TimeSpan, which nothing in the client reads), bool, int8_t, int16_t, int32_t, int64_t, double
// (also Decimal), DateTimeOffset, and JsonDocument for "Any".
std::vector<std::shared_ptr<ISerializer>> CreateStandardSerializers();

// A text serializer under another name ("Upload", "AnyObject"): parse and format pass text through.
std::shared_ptr<ISerializer> CreateTextSerializer(const std::string& typeName);

// A serializer of parsed JSON documents (the scalar "Object"): parsing any JSON value gives a new
// document of that value; formatting writes the document's root value itself, not as text.
std::shared_ptr<ISerializer> CreateJsonDocumentSerializer(const std::string& typeName);

}  // namespace platform::graphql
