#pragma once

#include "engine/localization/Locale.h"

#include <chrono>
#include <optional>
#include <string>

// Dates and times for display in a language, e.g. "Dec 05 2026, 3:07PM" in English and
// "2026年12月5日, 下午 3时7分" in Simplified Chinese.
class DateTimeFormatterUtils {
public:
    // `utc` shown at the local time `offset` away from UTC, in `locale` (none: the selected one).
    // Chinese languages use their own patterns; every other language the English pattern with its
    // own month names and day-period marks (English names for languages without their own).
    static std::string ToLocaleFormat(std::chrono::system_clock::time_point utc, std::chrono::minutes offset,
                                      const std::optional<engine::Locale>& locale = std::nullopt);
};
