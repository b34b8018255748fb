#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// The time windows of the admin tool's queries.
enum class DateRange : int32_t {
    Last7Days = 0,
    Last14Days = 1,
    Last30Days = 2,
};

}  // namespace Fizzmoor::Common
