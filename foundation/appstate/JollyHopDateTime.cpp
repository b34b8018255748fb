/*
 * Works out the app's current local time from a stored override date or, failing that, the device
 * clock. Now reads the override on each call, and Today formats its result, so both follow the
 * same choice. ParseExact decides whether the stored text counts.
 */
#include "foundation/appstate/JollyHopDateTime.h"

#include "engine/base/Log.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/storage/SaveFileUtils.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <exception>

namespace {

// Does no bounds check: the caller must ensure that from + count lies within the text. "07" builds
// up as 0, then 7.
bool ReadDigits(std::string_view text, size_t from, size_t count, int& out) {
    out = 0;
    for (size_t i = from; i < from + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

JollyHopDateTime::DateTime DeviceNow() {
    double seconds = AppClock::UtcNowSeconds();
    auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    localtime_r(&whole, &local);
    using namespace std::chrono;
    // The C calendar counts years from 1900 and months from 0, so 124 and 0 become January 2024.
    local_days day{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                   static_cast<unsigned>(local.tm_mday)};
    return day + hours{local.tm_hour} + minutes{local.tm_min} + std::chrono::seconds{local.tm_sec};
}

}  // namespace

std::optional<std::chrono::year_month_day> JollyHopDateTime::ParseExact(std::string_view text) {
    // The length is tested first, which makes the fixed positions used here and below valid.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int y = 0, m = 0, d = 0;
    if (!ReadDigits(text, 0, 4, y) || !ReadDigits(text, 5, 2, m) || !ReadDigits(text, 8, 2, d)) return std::nullopt;
    std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                     std::chrono::day{static_cast<unsigned>(d)}};
    // Digits alone are not enough: "2023-02-29" fails ok(), and "0000-01-01" fails the year test.
    if (!date.ok() || y < 1) return std::nullopt;
    return date;
}

std::string JollyHopDateTime::Format(std::chrono::year_month_day date) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

JollyHopDateTime::DateTime JollyHopDateTime::Now() {
    std::string text;
    try {
        text = SaveFileUtils::store().Load<std::string>(kOverridenDeviceDateKey, std::string());
    } catch (const std::exception& error) {
        // A failed read leaves the text empty, so control falls through to the device clock.
        engine::LogError(fmt::format("JollyHopDateTime: cannot read {}: {}; using the device clock",
                                     kOverridenDeviceDateKey, error.what()));
    }
    if (!text.empty()) {
        // Text that does not parse is ignored without a log entry, and a valid date gives midnight
        // on that day.
        if (auto date = ParseExact(text)) return std::chrono::local_days{*date};
    }
    return DeviceNow();
}

std::string JollyHopDateTime::Today() {
    return Format(std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(Now())});
}
