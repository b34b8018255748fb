/*
 * Reads time through one replaceable source, or from the system and steady clocks when none is
 * set. Stopwatch keeps the sum of finished runs and adds the open one when asked.
 */
#include "foundation/appstate/AppClock.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace {

std::mutex gMutex;
std::function<double()> gSource;

// Copies the function under the lock, so callers run it unlocked and a source may itself call
// SetSource without deadlock.
std::function<double()> Source() {
    std::lock_guard lock(gMutex);
    return gSource;
}

}  // namespace

double AppClock::UtcNowSeconds() {
    if (auto source = Source()) return source();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double AppClock::LocalNowMilliseconds() { return UtcNowSeconds() * 1000.0; }

double AppClock::MonotonicSeconds() {
    if (auto source = Source()) return source();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void AppClock::SetSource(std::function<double()> seconds) {
    std::lock_guard lock(gMutex);
    gSource = std::move(seconds);
}

void Stopwatch::Start() {
    if (running_) return;
    running_ = true;
    startedAt_ = AppClock::MonotonicSeconds();
}

void Stopwatch::Stop() {
    if (!running_) return;
    accumulated_ += AppClock::MonotonicSeconds() - startedAt_;
    running_ = false;
}

void Stopwatch::Restart() {
    accumulated_ = 0.0;
    running_ = true;
    startedAt_ = AppClock::MonotonicSeconds();
}

int64_t Stopwatch::ElapsedMilliseconds() const {
    double seconds = accumulated_ + (running_ ? AppClock::MonotonicSeconds() - startedAt_ : 0.0);
    // The small addition keeps a product just below a whole number from losing a millisecond:
    // 1999.9999999 gives 2000, not 1999.
    return static_cast<int64_t>(std::floor(seconds * 1000.0 + 1e-6));
}
