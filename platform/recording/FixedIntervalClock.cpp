/*
 * Multiplies a tick count by a fixed interval: at 30 fps the interval is 33333333 ns, so three
 * ticks read 99999999.
 */
#include "platform/recording/FixedIntervalClock.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace platform {

FixedIntervalClock::FixedIntervalClock(double frameRate) {
    // The negated test refuses NaN too.
    if (!(frameRate > 0.0)) throw std::invalid_argument("frameRate: must be positive, got " + std::to_string(frameRate));
    interval_ = static_cast<int64_t>(std::llround(1e9 / frameRate));
}

int64_t FixedIntervalClock::timestamp() const { return ticks_.load() * interval_; }

void FixedIntervalClock::Tick() { ticks_.fetch_add(1); }

}  // namespace platform
