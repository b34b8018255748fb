#pragma once

#include <mutex>
#include <string>

namespace engine {
class ProfilerMarker;
}

namespace Lumo {

// A named stopwatch whose readings are smoothed: timeElapsed = 0.05 new + 0.95 old (milliseconds).
// Starting and stopping are samples "Trova: <name> Start" and "Trova: <name> Stop" of the engine
// profiler, whose clock the stopwatch reads. Thread-safe (the pose worker and the main thread
// both use the camera-to-pose profile).
class Profile {
public:
    explicit Profile(std::string name);

    const std::string& name() const { return name_; }
    double timeElapsed() const;
    bool isRunning() const;

    // Restarts the stopwatch from zero.
    void StartTimer();
    // Stops it and folds its elapsed milliseconds into timeElapsed; nothing when it is not running.
    void StopTimer();
    void UpdateMetric(double elapsed);

private:
    mutable std::mutex mutex_;
    std::string name_;
    double timeElapsed_ = 0.0;
    bool running_ = false;
    double startedMs_ = 0;
    engine::ProfilerMarker* startMarker_;
    engine::ProfilerMarker* stopMarker_;
};

}  // namespace Lumo
