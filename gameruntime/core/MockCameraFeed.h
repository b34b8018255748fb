#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Lumo {
class CvDetectionManager;
}

namespace Fizzmoor::Common {

// Stands in for the camera picture while a mock detector replaces camera and detection: raises the
// detection manager's captureCameraFrame once per engine frame with a black, unmirrored picture,
// as the camera road does. Only while the manager's object is active. Main thread.
class MockCameraFeed : public engine::Component {
public:
    engine::Ref<Lumo::CvDetectionManager> detectionManager;

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
