#pragma once

#include "platform/recording/IClock.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace platform {

// Real time since the clock's first reading (that reading is 0), less the time spent paused. The
// source gives nanoseconds of a monotonic clock; by default the steady clock. Thread-safe.
class RealtimeClock final : public IClock {
public:
    using Source = std::function<int64_t()>;

    explicit RealtimeClock(Source source = {});

    int64_t timestamp() const override;
    bool paused() const;
    // Stands still until unpaused; paused time never counts. Repeated calls change nothing.
    void Pause();
    void Unpause();

private:
    int64_t NowLocked() const;

    Source source_;
    mutable std::mutex mutex_;
    mutable std::optional<int64_t> start_;
    int64_t pausedTotal_ = 0;
    std::optional<int64_t> pausedAt_;
};

}  // namespace platform
