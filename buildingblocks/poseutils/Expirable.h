#pragma once

#include <string>

namespace Fizzmoor::Common {

// A seasonal date range ("yyyy-MM-dd", exact) that switches seasonal content on from the start
// date's midnight until the end date's midnight, on the app clock (which honours the developer
// date override). Data asset; main thread.
class Expirable {
public:
    static constexpr const char* kInvalidRangeError =
        "Invalid configuration. Require that a seasonal costume setup to have a seasonal date range";

    std::string startDate;
    std::string endDate;

    // start <= now < end; false (with an error log) when either date does not parse.
    bool IsActive() const;
    // now >= end; false (with an error log) when either date does not parse.
    bool IsExpired() const;
    // Editor checks: the text parses; an end date must also be after a parseable start date.
    bool ValidateDate(const std::string& text) const;
    bool ValidateEndDate(const std::string& text) const;
};

}  // namespace Fizzmoor::Common
