/*
 * Ties a camera-frame handler and a pose handler to one detection manager as a pair and keeps
 * their handles so both can be taken off together; a free function puts a camera texture on a
 * background image.
 */
#include "gameruntime/core/DetectionSubscription.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/core/Transform.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/RawImage.h"

#include <cmath>

namespace Fizzmoor::Common {

void DetectionSubscription::Subscribe(Lumo::CvDetectionManager& manager, FrameHandler onFrame, PoseHandler onPose,
                                      const void* owner) {
    // Drop the old pair first: the handles are overwritten below, and with them the means to
    // remove it.
    Unsubscribe();
    cameraFrameHandle_ = manager.captureCameraFrame.Add(std::move(onFrame), owner);
    poseHandle_ = manager.capturePoseDetection.Add(std::move(onPose), owner);
    manager_ = &manager;
}

void DetectionSubscription::Unsubscribe() {
    if (Lumo::CvDetectionManager* manager = manager_.get()) {
        manager->captureCameraFrame.Remove(cameraFrameHandle_);
        manager->capturePoseDetection.Remove(poseHandle_);
    }
    manager_.reset();
    cameraFrameHandle_ = 0;
    poseHandle_ = 0;
}

void ShowCameraFrame(engine::ui::RawImage& background, std::shared_ptr<engine::Texture> texture, bool mirror) {
    background.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    background.SetTexture(engine::UiRenderer::TextureRefOf(std::move(texture)));
    engine::Transform& transform = background.transform();
    glm::vec3 scale = transform.localScale();
    // The sign is applied to the absolute value, so repeated calls don't flip the picture back:
    // 1.5 mirrored stays -1.5.
    scale.x = mirror ? -std::fabs(scale.x) : std::fabs(scale.x);
    transform.SetLocalScale(scale);
}

}  // namespace Fizzmoor::Common
