/*
 * Turns the two date texts into midnights on every call and compares them with the app clock.
 * Nothing is cached, so a changed date or clock counts at once.
 */
#include "buildingblocks/poseutils/Expirable.h"

#include "engine/base/Log.h"
#include "foundation/appstate/JollyHopDateTime.h"

#include <chrono>
#include <optional>

namespace Fizzmoor::Common {

namespace {

using DateTime = JollyHopDateTime::DateTime;

std::optional<DateTime> Midnight(const std::string& text) {
    std::optional<std::chrono::year_month_day> date = JollyHopDateTime::ParseExact(text);
    if (!date) return std::nullopt;
    return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::local_days(*date));
}

}  // namespace

bool Expirable::IsActive() const {
    const std::optional<DateTime> start = Midnight(startDate);
    const std::optional<DateTime> end = Midnight(endDate);
    if (!start || !end) {
        engine::LogError(kInvalidRangeError);
        return false;
    }
    const DateTime now = JollyHopDateTime::Now();
    // The end day itself is excluded: from the 1st to the 3rd, the 1st and 2nd are active.
    return *start <= now && now < *end;
}

// A range that does not parse is neither active nor expired, so an inactive range need not be an
// expired one.
bool Expirable::IsExpired() const {
    const std::optional<DateTime> start = Midnight(startDate);
    const std::optional<DateTime> end = Midnight(endDate);
    if (!start || !end) {
        engine::LogError(kInvalidRangeError);
        return false;
    }
    return JollyHopDateTime::Now() >= *end;
}

bool Expirable::ValidateDate(const std::string& text) const { return Midnight(text).has_value(); }

bool Expirable::ValidateEndDate(const std::string& text) const {
    const std::optional<DateTime> end = Midnight(text);
    if (!end) return false;
    const std::optional<DateTime> start = Midnight(startDate);
    // Without a usable start there is nothing to compare with.
    if (!start) return true;
    // Equal dates are refused, as that range would never be active.
    return *end > *start;
}

}  // namespace Fizzmoor::Common
