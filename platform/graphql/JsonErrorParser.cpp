/*
 * Turns each element of the error array, in order, into one ClientError. The first malformed
 * element throws out of the loop, so a caller gets the complete list or nothing.
 */
#include "platform/graphql/JsonErrorParser.h"

#include "platform/graphql/Exceptions.h"

namespace platform::graphql::JsonErrorParser {

ClientErrors ParseErrors(const Json& errors) {
    if (!errors.is_array()) {
        throw InvalidOperationException(std::string("The \"errors\" value must be an array, not ") + errors.type_name() + ".");
    }
    // An empty array passes through the loop untouched and gives an empty list, which callers can
    // tell apart from a reply without errors.
    ClientErrors result;
    for (const auto& error : errors) {
        ClientError parsed;
        parsed.Message = JsonReader::ReadString(JsonReader::GetRequiredProperty(error, "message"));
        if (const Json* path = JsonReader::GetOptionalProperty(error, "path")) parsed.Path = *path;
        if (const Json* locations = JsonReader::GetOptionalProperty(error, "locations")) parsed.Locations = *locations;
        if (const Json* extensions = JsonReader::GetOptionalProperty(error, "extensions")) {
            if (!extensions->is_object()) throw InvalidOperationException("The \"extensions\" value must be an object.");
            parsed.Extensions = *extensions;
            // A "code" of another JSON kind is skipped without an error: for {"code": 7}
            // Extensions keeps the 7 and Code is not assigned.
            if (const Json* code = JsonReader::GetOptionalProperty(*extensions, "code"); code && code->is_string()) {
                parsed.Code = code->get<std::string>();
            }
        }
        result.push_back(std::move(parsed));
    }
    return result;
}

}  // namespace platform::graphql::JsonErrorParser
