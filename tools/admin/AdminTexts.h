#pragma once

#include "platform/graphql/DateTimeOffset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Fizzmoor::Common {

// Text forms of the admin tables' values, in one fixed culture (invariant style): numbers in their
// shortest round-trip form ("42.5", "3"), date-times as "MM/dd/yyyy HH:mm:ss +hh:mm" at their own
// offset. Absent values give the empty text.
class AdminTexts {
public:
    static std::string Text(const std::optional<std::string>& value) { return value.value_or(std::string()); }
    static std::string Number(const std::optional<double>& value);
    static std::string Integer(int64_t value) { return std::to_string(value); }
    static std::string Date(const std::optional<platform::graphql::DateTimeOffset>& value);

    // A date column's sort key (UTC ticks, absent first) with its shown text.
    using DateSortKey = std::pair<int64_t, std::string>;
    static DateSortKey DateKey(const std::optional<platform::graphql::DateTimeOffset>& value);
    static std::string DateText(const DateSortKey& key) { return key.second; }
};

}  // namespace Fizzmoor::Common
