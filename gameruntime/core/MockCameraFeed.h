#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/core/RecordedPlayersPicture.h"

#include <memory>

namespace Lumo {
class CvDetectionManager;
}

namespace Fizzmoor::Common {

// Stands in for the camera picture while a mock detector (a pose recording) replaces camera and
// detection: raises the detection manager's captureCameraFrame once per engine frame, as the
// camera road does, unmirrored, with the tracked players drawn where the camera would show them
// (RecordedPlayersPicture), redrawn when a new detection has come; plain black while nobody is
// tracked. Only while the manager's object is active. Main thread.
class MockCameraFeed : public engine::Component {
public:
    engine::Ref<Lumo::CvDetectionManager> detectionManager;

    // Takes the manager's detections from its first frame on.
    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // The picture announced last; null before the first frame.
    const std::shared_ptr<engine::Texture>& announced() const { return announced_; }

private:
    void Subscribe(Lumo::CvDetectionManager& manager);

    engine::Ref<Lumo::CvDetectionManager> subscribed_;
    engine::EventHandle poseHandle_ = 0;
    std::shared_ptr<Lumo::PoseDetection> latest_;
    bool latestDrawn_ = true;
    RecordedPlayersPicture picture_;
    std::shared_ptr<engine::Texture> announced_;
};

}  // namespace Fizzmoor::Common
