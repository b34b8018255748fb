#pragma once

#include "engine/base/Log.h"
#include "engine/core/TypeName.h"
#include "foundation/analytics/AnalyticsValue.h"

#include <fmt/format.h>

#include <string>
#include <type_traits>
#include <vector>

namespace Extensions {

// Turns a record's members into analytics properties, one per member, named after it. C++ has no
// reflection: a record lists its members, in declaration order, in
//     template <class Visitor> void VisitAnalyticsMembers(Visitor&& visit) const { visit("name", name); ... }
// Enumerations give their member names through an ADL function `std::string EnumName(E)`.
class ObjectExtensions {
public:
    template <class T>
    static constexpr bool IsGenericList(const T&) {
        return IsVector<T>::value;
    }

    template <class Record>
    static AnalyticsValue GetAllFieldsAndPropertiesAsValues(const Record& instance) {
        AnalyticsValue out = AnalyticsValue::Object();
        instance.VisitAnalyticsMembers([&out](const char* name, const auto& value) { SetMember(out, name, value); });
        return out;
    }

    // The text form of one value: texts as they are, flags "True"/"False", enumerations by name.
    template <class T>
    static std::string TextForm(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "True" : "False";
        } else if constexpr (std::is_enum_v<T>) {
            return EnumName(value);
        } else if constexpr (std::is_arithmetic_v<T>) {
            return fmt::format("{}", value);
        } else {
            return std::string(value);
        }
    }

private:
    template <class T>
    struct IsVector : std::false_type {};
    template <class T, class A>
    struct IsVector<std::vector<T, A>> : std::true_type {};

    template <class T>
    static void SetMember(AnalyticsValue& out, const char* name, const T& value) {
        if constexpr (IsVector<T>::value) {
            using Element = typename T::value_type;
            nlohmann::ordered_json items = nlohmann::ordered_json::array();
            if (value.empty()) {
                out.Set(name, items);
            } else if constexpr (std::is_enum_v<Element> || std::is_class_v<Element>) {
                // Enumerations by name; records and texts by their text form.
                for (const Element& element : value) items.push_back(TextForm(element));
                out.Set(name, items);
            } else {
                engine::LogWarning("Unrecognized type " + engine::TypeName(typeid(T)));
            }
        } else {
            out.Set(name, TextForm(value));
        }
    }
};

}  // namespace Extensions
