#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bodytracking/fitness/FitnessMoveEvent.h"
#include "bodytracking/fitness/FitnessMoveEventPool.h"
#include "bodytracking/records/SignalHistory.h"

namespace Lumo {

class Pose;

// Watches one body measure and adds an event to the pool whenever the measure finishes a
// monotonic run, in the emitter's direction, longer than its threshold in inches.
class FitnessMoveEventEmitter {
public:
    double pixelPerInch = 0;
    std::shared_ptr<FitnessMoveEventPool> eventPool;
    SignalHistory signalHistory{3.0};
    double startFrameTime = 0;
    double endFrameTime = 0;
    std::string eventTag;

    FitnessMoveEventEmitter(std::shared_ptr<FitnessMoveEventPool> eventPool, std::string eventTag)
        : eventPool(std::move(eventPool)), eventTag(std::move(eventTag)) {}
    virtual ~FitnessMoveEventEmitter() = default;

    virtual void UpdatePose(const Pose& pose, double frameTime) = 0;

    void UpdatePixelPerInch(double value) { pixelPerInch = value; }
    FitnessMoveEvent CreateBaseEvent(FitnessMoveEventType type) const;
    void EmitEventIfNeeded(FitnessMoveEvent evt);

protected:
    // Running sum of the current run, pixels.
    double accumulatedDiff = 0;
    // Run detection for one step (pixels) whose previous value was taken at previousFrameTime.
    // Returns the amplitude in inches when a run longer than the threshold just ended.
    std::optional<double> DetectRun(double step, double previousFrameTime, double frameTime, double thresholdInInch);
};

}  // namespace Lumo
