/*
 * Turns raw source readings into elapsed nanoseconds: the first reading, taken by timestamp or
 * Pause, becomes the origin, and each finished pause adds its length to a total that is
 * subtracted.
 */
#include "platform/recording/RealtimeClock.h"

#include <chrono>

namespace platform {

RealtimeClock::RealtimeClock(Source source) : source_(std::move(source)) {
    if (!source_) {
        source_ = [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
}

int64_t RealtimeClock::NowLocked() const {
    int64_t now = source_();
    if (!start_) start_ = now;
    return now;
}

int64_t RealtimeClock::timestamp() const {
    std::lock_guard lock(mutex_);
    // Pause also reads through NowLocked, so start_ is set on both branches. Started at 100,
    // paused from 150 to 180, read at 200: 200 - 100 - 30 = 70.
    int64_t now = pausedAt_ ? *pausedAt_ : NowLocked();
    return now - *start_ - pausedTotal_;
}

bool RealtimeClock::paused() const {
    std::lock_guard lock(mutex_);
    return pausedAt_.has_value();
}

void RealtimeClock::Pause() {
    std::lock_guard lock(mutex_);
    if (!pausedAt_) pausedAt_ = NowLocked();
}

void RealtimeClock::Unpause() {
    std::lock_guard lock(mutex_);
    if (!pausedAt_) return;
    pausedTotal_ += NowLocked() - *pausedAt_;
    pausedAt_.reset();
}

}  // namespace platform
