#pragma once

#include "platform/graphql/Exceptions.h"
#include "platform/graphql/IInputValueFormatter.h"
#include "platform/graphql/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Codegen::InputFieldFormatting {

// The rules by which input formatters turn one assigned field into its JSON member value.
// A String! or ID! field assigned no value fails with ArgumentNullException("input"); an absent
// element of a list of inputs with ArgumentNullException("input_elm").

using platform::graphql::IInputValueFormatter;
using platform::graphql::Json;
using platform::graphql::JsonDocument;

inline Json NonNullText(const IInputValueFormatter& formatter, const std::optional<std::string>& value) {
    if (!value) throw platform::graphql::ArgumentNullException("input");
    return formatter.Format(*value);
}

template <class T>
Json Nullable(const IInputValueFormatter& formatter, const std::optional<T>& value) {
    if (!value) return Json();
    return formatter.Format(*value);
}

inline Json Nullable(const IInputValueFormatter& formatter, const JsonDocument& value) {
    if (!value) return Json();
    return formatter.Format(value);
}

template <class TInput>
Json Nullable(const IInputValueFormatter& formatter, const std::shared_ptr<TInput>& value) {
    if (!value) return Json();
    return formatter.Format(value);
}

template <class T>
Json Value(const IInputValueFormatter& formatter, const T& value) {
    return formatter.Format(value);
}

template <class TInput>
Json NullableList(const IInputValueFormatter& formatter, const std::shared_ptr<const std::vector<std::shared_ptr<TInput>>>& list) {
    if (!list) return Json();
    Json formatted = Json::array();
    for (const auto& element : *list) {
        if (!element) throw platform::graphql::ArgumentNullException("input_elm");
        formatted.push_back(formatter.Format(element));
    }
    return formatted;
}

}  // namespace Codegen::InputFieldFormatting
