/*
 * Wraps nlohmann's JSON so that parsing and reading failures surface as the client's exception
 * kinds. Text enters through ParseJson, which bounds nesting; the readers then check a value's
 * kind before converting it, so a string holding digits is not read as a number.
 */
#include "platform/graphql/Json.h"

#include "platform/graphql/Exceptions.h"

#include <cmath>
#include <limits>

namespace platform::graphql {
namespace {

const char* KindName(const Json& value) {
    return value.type_name();
}

void RequireObject(const Json& object) {
    if (!object.is_object()) {
        throw InvalidOperationException(std::string("The requested operation requires an element of type 'Object', but the target element has type '") +
                                        KindName(object) + "'.");
    }
}

// Marked noreturn so that ReadInt32 can end in this call without returning a value.
[[noreturn]] void WrongKind(const char* wanted, const Json& value) {
    throw InvalidOperationException(std::string("The requested operation requires an element of type '") + wanted +
                                    "', but the target element has type '" + KindName(value) + "'.");
}

}  // namespace

namespace JsonReader {

const Json* GetOptionalProperty(const Json& object, std::string_view name) {
    RequireObject(object);
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    // Points into object, so it is valid just as long as that value stays alive and unchanged.
    return &*it;
}

const Json& GetRequiredProperty(const Json& object, std::string_view name) {
    RequireObject(object);
    auto it = object.find(name);
    if (it == object.end()) {
        throw KeyNotFoundException("The given key '" + std::string(name) + "' was not present in the dictionary.");
    }
    return *it;
}

std::string ReadString(const Json& value) {
    if (!value.is_string()) WrongKind("String", value);
    return value.get<std::string>();
}

double ReadDouble(const Json& value) {
    if (!value.is_number()) WrongKind("Number", value);
    return value.get<double>();
}

int32_t ReadInt32(const Json& value) {
    // Unsigned must come first, since nlohmann also reports unsigned values as integers. Read as
    // int64_t, 18446744073709551615 would become -1 and pass the range test below.
    if (value.is_number_unsigned()) {
        auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) throw FormatException("The number is not a 32-bit integer.");
        return static_cast<int32_t>(v);
    }
    if (value.is_number_integer()) {
        auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            throw FormatException("The number is not a 32-bit integer.");
        }
        return static_cast<int32_t>(v);
    }
    if (value.is_number_float()) {
        double v = value.get<double>();
        // Accepts 3.0 as 3 and refuses 3.5. NaN fails the first test because it never equals
        // itself; infinity fails the range test. The cast is undefined outside the range, so the
        // tests come first.
        if (std::trunc(v) != v || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            throw FormatException("The number is not a 32-bit integer.");
        }
        return static_cast<int32_t>(v);
    }
    WrongKind("Number", value);
}

bool ReadBoolean(const Json& value) {
    if (!value.is_boolean()) WrongKind("Boolean", value);
    return value.get<bool>();
}

std::string RawText(const Json& value) {
    // The replace handler writes U+FFFD for invalid UTF-8, where the default would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace JsonReader

Json ParseJson(std::string_view text) {
    // Writing a value back (error bodies, raw texts) recurses once per level, so nesting from
    // outside is bounded here rather than trusted.
    bool tooDeep = false;
    // Returning false discards values but does not stop the parser, so the flag is what causes the
    // refusal after the parse. Scalars count too: in [[1]] the number is at depth 2.
    Json::parser_callback_t limitDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth >= MaxJsonDepth) tooDeep = true;  // depth counts from 0 at the root
        return !tooDeep;
    };
    Json value;
    try {
        value = Json::parse(text.begin(), text.end(), limitDepth);
    } catch (const Json::exception& e) {
        throw FormatException(e.what());
    }
    if (tooDeep) throw FormatException("The JSON text nests deeper than " + std::to_string(MaxJsonDepth) + " levels.");
    return value;
}

}  // namespace platform::graphql
