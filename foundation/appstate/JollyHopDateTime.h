#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The app clock: the device's local date and time, unless the developer options have moved the app
// to another day (save-file text "kOverridenDeviceDate", "yyyy-MM-dd"). The override is read on
// every call. Main thread (it reads the save file).
class JollyHopDateTime {
public:
    static constexpr const char* DATE_FORMAT = "yyyy-MM-dd";
    static constexpr const char* kOverridenDeviceDateKey = "kOverridenDeviceDate";

    // A local date and time with no time zone attached.
    using DateTime = std::chrono::local_time<std::chrono::seconds>;

    // The overriding date at midnight when the stored text is exactly a valid "yyyy-MM-dd" date;
    // otherwise the device's local time (from AppClock, so tests can drive it).
    static DateTime Now();
    // Now as "yyyy-MM-dd" in the Gregorian calendar, whatever the interface language.
    static std::string Today();

    // Exact "yyyy-MM-dd": four, two and two digits, a real calendar date, nothing around it.
    static std::optional<std::chrono::year_month_day> ParseExact(std::string_view text);
    static std::string Format(std::chrono::year_month_day date);
};
