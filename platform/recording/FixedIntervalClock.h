#pragma once

#include "platform/recording/IClock.h"

#include <atomic>
#include <cstdint>

namespace platform {

// A clock that advances by exactly one frame interval (1 / frameRate s) per Tick and never by
// itself; it starts at 0. Thread-safe.
class FixedIntervalClock final : public IClock {
public:
    // Throws std::invalid_argument for a frame rate that is not positive.
    explicit FixedIntervalClock(double frameRate);

    int64_t timestamp() const override;
    void Tick();
    // Nanoseconds per tick (rounded once from the rate, so ticks never drift apart).
    int64_t interval() const { return interval_; }

private:
    int64_t interval_;
    std::atomic<int64_t> ticks_{0};
};

}  // namespace platform
