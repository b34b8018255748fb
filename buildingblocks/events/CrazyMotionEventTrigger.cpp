/*
 * Turns a stream of motion detections into occasional events by keeping a running sum between
 * them; OnStarted wires the detector to HandleDetection, which does all the counting.
 */
#include "buildingblocks/events/CrazyMotionEventTrigger.h"

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void CrazyMotionEventTrigger::OnStarted() {
    if (!crazyMotionDetector) {
        engine::LogError("CrazyMotionEventTrigger: no CrazyMotionDetector set on " + gameObject().GetSceneObjectPath());
        return;
    }
    crazyMotionDetector->captureDetection
        .Subscribe([this](const Lumo::CrazyMotionDetection& detection) { HandleDetection(detection); })
        .AddTo(destroyCancellationToken());
}

void CrazyMotionEventTrigger::HandleDetection(const Lumo::CrazyMotionDetection& detection) {
    const float counted = detection.curEnergy >= minimumCrazyMotionThreshold ? detection.curEnergy : 0.0f;
    currEnergy += counted * multiplier;
    // With the defaults, energies 4, 5 and 5 sum to 10 and fire nothing; another 5 makes 15,
    // fires, and the excess is dropped.
    if (currEnergy > energyEventThreshold) {
        energyDidPassThreshold.Invoke();
        currEnergy = 0.0f;
    }
}

}  // namespace Fizzmoor::Common
