#include "bodytracking/frames/Profile.h"

namespace Lumo {

Profile::Profile(std::string name) : name_(std::move(name)) {}

double Profile::timeElapsed() const {
    std::lock_guard lock(mutex_);
    return timeElapsed_;
}

bool Profile::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void Profile::StartTimer() {
    std::lock_guard lock(mutex_);
    running_ = true;
    started_ = std::chrono::steady_clock::now();
}

void Profile::StopTimer() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
    timeElapsed_ = 0.05 * elapsed + 0.95 * timeElapsed_;
}

void Profile::UpdateMetric(double elapsed) {
    std::lock_guard lock(mutex_);
    timeElapsed_ = 0.05 * elapsed + 0.95 * timeElapsed_;
}

}  // namespace Lumo
