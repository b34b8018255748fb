#pragma once

#include "bodytracking/frames/FrameInformation.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <functional>
#include <memory>

namespace Lumo {
class CvDetectionManager;
}
namespace engine::ui {
class RawImage;
}

namespace Fizzmoor::Common {

// A game core's hold on the detection manager's camera-frame and pose events, added and removed
// together. Main thread.
class DetectionSubscription {
public:
    using FrameHandler = std::function<void(const Lumo::FrameInformation&)>;
    using PoseHandler = std::function<void(std::shared_ptr<Lumo::PoseDetection>)>;

    // Replaces any earlier subscription; `owner` is the handlers' owner on the events.
    void Subscribe(Lumo::CvDetectionManager& manager, FrameHandler onFrame, PoseHandler onPose, const void* owner);
    // Removes both handlers from the manager subscribed to, if it still lives.
    void Unsubscribe();

private:
    engine::EventHandle cameraFrameHandle_ = 0;
    engine::EventHandle poseHandle_ = 0;
    engine::Ref<Lumo::CvDetectionManager> manager_;
};

// Shows a camera picture on a game's background image, opaque, mirrored when the frame says so.
void ShowCameraFrame(engine::ui::RawImage& background, std::shared_ptr<engine::Texture> texture, bool mirror);

}  // namespace Fizzmoor::Common
