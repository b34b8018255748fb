/*
 * Times named stretches of work and smooths the readings, with one mutex guarding the running
 * flag, the start time and the average.
 */
#include "bodytracking/frames/Profile.h"

#include "bodytracking/frames/ProfilerUtil.h"
#include "engine/base/Profiler.h"

namespace Lumo {

Profile::Profile(std::string name)
    : name_(std::move(name)),
      startMarker_(&ProfilerUtil::GetMarker("Trova: " + name_ + " Start")),
      stopMarker_(&ProfilerUtil::GetMarker("Trova: " + name_ + " Stop")) {}

double Profile::timeElapsed() const {
    std::lock_guard lock(mutex_);
    return timeElapsed_;
}

bool Profile::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void Profile::StartTimer() {
    auto sample = startMarker_->Auto();
    std::lock_guard lock(mutex_);
    running_ = true;
    startedMs_ = engine::Profiler::NowMs();
}

void Profile::StopTimer() {
    auto sample = stopMarker_->Auto();
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    // With an old value of 10 ms, a 30 ms run gives 1.5 + 9.5 = 11 ms; the average starts at 0, so
    // a first run of 30 ms reads 1.5.
    timeElapsed_ = 0.05 * (engine::Profiler::NowMs() - startedMs_) + 0.95 * timeElapsed_;
}

void Profile::UpdateMetric(double elapsed) {
    std::lock_guard lock(mutex_);
    timeElapsed_ = 0.05 * elapsed + 0.95 * timeElapsed_;
}

}  // namespace Lumo
