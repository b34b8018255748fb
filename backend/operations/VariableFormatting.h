#pragma once

#include "platform/graphql/Exceptions.h"
#include "platform/graphql/IInputValueFormatter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Codegen::VariableFormatting {

// The rules by which operation objects turn their typed arguments into request variables.
// A missing non-null argument fails with ArgumentNullException("value"); a null element of a list
// of non-null elements with ArgumentNullException("value_elm").

using platform::graphql::IInputValueFormatter;
using platform::graphql::Json;

inline bool IsAbsent(const std::optional<std::string>& value) { return !value.has_value(); }
template <class T>
bool IsAbsent(const std::shared_ptr<T>& value) {
    return value == nullptr;
}
inline std::any Unwrap(const std::optional<std::string>& value) { return *value; }
template <class T>
std::any Unwrap(const std::shared_ptr<T>& value) {
    return value;
}

// String!, ID!, Upload!, Object!, and input objects given as non-null.
template <class T>
Json NonNull(const IInputValueFormatter& formatter, const T& value) {
    if (IsAbsent(value)) throw platform::graphql::ArgumentNullException("value");
    return formatter.Format(Unwrap(value));
}

// String, Object: null when absent, and the formatter is not called.
template <class T>
Json Nullable(const IInputValueFormatter& formatter, const T& value) {
    if (IsAbsent(value)) return Json();
    return formatter.Format(Unwrap(value));
}

// Boolean given as an optional flag.
inline Json NullableFlag(const IInputValueFormatter& formatter, const std::optional<bool>& value) {
    if (!value) return Json();
    return formatter.Format(*value);
}

// Int!, Float!, DateTime!: always present.
template <class T>
Json Value(const IInputValueFormatter& formatter, const T& value) {
    return formatter.Format(value);
}

// [T!]: null when absent; every element formatted in order; a null element fails.
template <class TElement>
Json NullableListOfNonNull(const IInputValueFormatter& formatter, const std::optional<std::vector<TElement>>& list) {
    if (!list) return Json();
    Json formatted = Json::array();
    for (const auto& element : *list) {
        if (IsAbsent(element)) throw platform::graphql::ArgumentNullException("value_elm");
        formatted.push_back(formatter.Format(Unwrap(element)));
    }
    return formatted;
}

// [T]!: the list is required; null elements stay null and are not formatted.
template <class TElement>
Json NonNullListOfNullable(const IInputValueFormatter& formatter, const std::optional<std::vector<TElement>>& list) {
    if (!list) throw platform::graphql::ArgumentNullException("value");
    Json formatted = Json::array();
    for (const auto& element : *list) formatted.push_back(IsAbsent(element) ? Json() : formatter.Format(Unwrap(element)));
    return formatted;
}

}  // namespace Codegen::VariableFormatting
