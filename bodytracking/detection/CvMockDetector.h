#pragma once

#include <memory>

#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

namespace Lumo {

// Stands in for the camera and the detectors: announces prepared pose detections. Main thread.
class CvMockDetector : public engine::Component {
public:
    engine::Event<std::shared_ptr<PoseDetection>> MockPoseAnnounced;

    virtual void StartRunning() = 0;
    virtual void StopRunning() = 0;
    // Raises MockPoseAnnounced when it has subscribers.
    virtual void AnnouncePoseDetection(std::shared_ptr<PoseDetection> detection);
};

}  // namespace Lumo
