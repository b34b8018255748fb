/*
 * Turns body poses into box breaks. At start it subscribes to the pose event of the detection
 * manager found through the camera input, and each pose is tested against the box's area until one
 * wrist of either player lands in it. The subscription is removed on destruction.
 */
#include "landing/partymatch/GameBoxHandHit.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/camerainput/ARInputConfig.h"
#include "landing/partymatch/GameBox.h"

namespace Fizzmoor::Common {

void GameBoxHandHit::OnStarted() {
    ARInputConfig* input = engine::FindObjectOfType<ARInputConfig>(true);
    Lumo::CvDetectionManager* manager = input ? input->detectionManager.get() : nullptr;
    if (!manager) return;
    handle_ = manager->capturePoseDetection.Add(
        [this](const std::shared_ptr<Lumo::PoseDetection>& detection) {
            if (detection) OnPose(*detection);
        },
        this);
    subscribedTo_ = manager;
}

void GameBoxHandHit::OnDestroyed() {
    if (Lumo::CvDetectionManager* manager = subscribedTo_.get()) manager->capturePoseDetection.Remove(handle_);
    subscribedTo_.reset();
}

void GameBoxHandHit::OnPose(const Lumo::PoseDetection& detection) {
    GameBox* target = box.get();
    // A pose that arrives while the box is inactive leaves broken unset, so a later pose can still
    // hit.
    if (broken || !target || !target->gameObject().activeInHierarchy()) return;
    if (!(detection.frameSize.x > 0.0f) || !(detection.frameSize.y > 0.0f)) return;
    for (int slot = 0; slot < 2; ++slot) {
        std::shared_ptr<Lumo::PlayerPose> player = detection.GetPlayerPose(slot);
        if (!player || !player->pose) continue;
        for (const Lumo::PoseNode* wrist : {&player->pose->LeftWrist(), &player->pose->RightWrist()}) {
            if (!wrist->isDetected) continue;
            // Dividing by the frame size makes the test independent of resolution: a wrist at
            // (960, 270) in a 1920 by 1080 frame becomes (0.5, 0.25), inside an area of {0.4, 0.2,
            // 0.2, 0.1}.
            const float x = static_cast<float>(wrist->x) / detection.frameSize.x;
            const float y = static_cast<float>(wrist->y) / detection.frameSize.y;
            if (x >= frameArea.x && x <= frameArea.x + frameArea.z && y >= frameArea.y && y <= frameArea.y + frameArea.w) {
                broken = true;
                target->OnBroken();
                return;
            }
        }
    }
}

}  // namespace Fizzmoor::Common
