/*
 * Turns a duration into a label by scanning ascending upper bounds.
 */
#include "foundation/util/FloatExtensions.h"

namespace Extensions {

std::string FloatExtensions::AsDurationString(float seconds) {
    struct Bucket {
        float upTo;
        const char* label;
    };
    static constexpr Bucket kBuckets[] = {
        {10, "less than 10 seconds"}, {60, "10s - 1min"}, {180, "1 - 3min"},    {300, "3 - 5min"},
        {600, "5 - 10min"},           {900, "10 - 15min"}, {1200, "15 - 20min"},
    };
    // The first bound not exceeded wins, so the order must stay ascending: 60 gives "10s - 1min",
    // 60.5 gives "1 - 3min".
    for (const Bucket& bucket : kBuckets) {
        if (seconds <= bucket.upTo) return bucket.label;
    }
    return ">= 20min";
}

}  // namespace Extensions
