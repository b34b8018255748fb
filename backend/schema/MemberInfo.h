#pragma once

#include "backend/schema/DynamicObject.h"

#include <any>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace BackendSchema {

// A schema value of a scalar other than Int, Float, Boolean, String and ID (dates, JSON objects,
// uploads, files, bytes, values of any kind): a shared reference to a value of any kind; null
// when absent.
using Untyped = std::shared_ptr<std::any>;

// How a member stores its value.
enum class MemberKind {
    Plain,     // non-null Int, Float, Boolean or enumeration: never absent
    Optional,  // nullable Float, Boolean or enumeration
    Text,      // String or ID, may be absent
    Untyped,   // Untyped, may be absent
    List,      // shared list, may be absent
    Object,    // shared instance of a nested type, may be absent
};

// One entry of a class's member table, in declaration (schema) order.
template <class T>
struct MemberInfo {
    std::string_view name;
    MemberKind kind;
    // Required marker: the member is non-null in the schema; input classes only.
    bool required;
    // JSON name marker: the member's JSON name; empty when the member carries no marker
    // (input classes). Every output member carries it, equal to its name.
    std::string_view jsonName;
    // The member's current value: the plain value, the contained value of an optional, the
    // text, or the shared pointer itself; an empty std::any when the member holds nothing.
    std::any (*read)(const T&);
};

template <class V>
std::any MemberValue(const V& value) {
    return std::any(value);
}

template <class V>
std::any MemberValue(const std::optional<V>& value) {
    return value ? std::any(*value) : std::any();
}

template <class V>
std::any MemberValue(const std::shared_ptr<V>& value) {
    return value ? std::any(value) : std::any();
}

// The dynamic object of an input: required members always (null when absent), plain members
// always, every other member only when it holds a value. Nested inputs and lists go in as the
// same instances; enumeration members as their enumeration values.
template <class T>
DynamicObject BuildInputObject(const T& input, const std::vector<MemberInfo<T>>& members) {
    DynamicObject object;
    for (const auto& member : members) {
        std::any value = member.read(input);
        if (member.required || member.kind == MemberKind::Plain || value.has_value()) {
            object.Set(member.name, std::move(value));
        }
    }
    return object;
}

}  // namespace BackendSchema
