/*
 * Supplies the shared run detection and event delivery for the concrete emitters. They pass signed
 * steps to DetectRun, fill in a base event when it returns an amplitude, and emit it to the pool.
 */
#include "bodytracking/fitness/FitnessMoveEventEmitter.h"

namespace Lumo {

FitnessMoveEvent FitnessMoveEventEmitter::CreateBaseEvent(FitnessMoveEventType type) const {
    FitnessMoveEvent evt;
    evt.type = type;
    evt.tag = eventTag;
    evt.startFrameTime = startFrameTime;
    evt.endFrameTime = endFrameTime;
    return evt;
}

void FitnessMoveEventEmitter::EmitEventIfNeeded(FitnessMoveEvent evt) {
    if (eventPool) eventPool->AddEvent(std::move(evt));
}

std::optional<double> FitnessMoveEventEmitter::DetectRun(double step, double previousFrameTime, double frameTime, double thresholdInInch) {
    if (step > 0) {
        // A zero sum means no run is open, so the start is the sample before this step.
        if (accumulatedDiff == 0) startFrameTime = previousFrameTime;
        accumulatedDiff += step;
        return std::nullopt;
    }
    const double amplitude = accumulatedDiff / pixelPerInch;
    accumulatedDiff = 0;
    // The threshold is exclusive: exactly 10 inches against 10 gives nothing.
    if (!(amplitude > thresholdInInch)) return std::nullopt;
    endFrameTime = frameTime;
    return amplitude;
}

}  // namespace Lumo
