/*
 * Runs the on and off logic shared by the body controls and gives them checked access to a pose.
 * Each detection goes to the derived class's UpdateOnPoseDetection, and its result, together with
 * visible, decides whether the control turns on, stays on or times out. Derived classes call
 * PlaceablePose first and use ToWorld only after it succeeds, since ToWorld dereferences
 * videoFrameRect unchecked.
 */
#include "bodytracking/world/PlayerControlCore.h"

#include <cmath>

#include <fmt/format.h>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/PoseDetection.h"
#include "bodytracking/world/DetectorGameWorldUtils.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "engine/time/Time.h"

namespace Lumo {

void PlayerControlCore::OnCreated() {
    Subscribe();
    // The control starts off and waits for a detection to place it. The call is virtual, so a
    // derived class may switch something other than the object.
    TurnOff();
}

void PlayerControlCore::OnDestroyed() { subscription_.Dispose(); }

void PlayerControlCore::Subscribe() {
    // The old subscription goes first, so changing the manager cannot leave the control listening
    // to two of them. A null manager leaves it unsubscribed.
    subscription_.Dispose();
    subscription_ = engine::Subscription();
    if (cvDetectionManager == nullptr) return;
    subscription_ = cvDetectionManager->capturePoseDetection.Subscribe([this](std::shared_ptr<PoseDetection> detection) {
        if (detection) HandlePoseDetection(*detection);
    });
    subscription_.AddTo(destroyCancellationToken());
}

void PlayerControlCore::SetCvDetectionManager(CvDetectionManager* manager) {
    cvDetectionManager = manager;
    Subscribe();
}

void PlayerControlCore::TurnOn() {
    isOn = true;
    gameObject().SetActive(true);
}

void PlayerControlCore::TurnOff() {
    isOn = false;
    gameObject().SetActive(false);
}

void PlayerControlCore::HandlePoseDetection(const PoseDetection& poseDetection) {
    const float now = float(engine::Time::fixedTime());
    // The update stands before visible in the test, because the other order would skip it and
    // freeze an invisible control in place.
    if (UpdateOnPoseDetection(poseDetection) && visible) {
        if (!isOn) TurnOn();
        // Refreshed on each placed frame, not just when turning on. With a threshold of 0.2 and a
        // last placement at 5.0, a failed detection at 5.1 keeps the control on and one at 5.3
        // turns it off.
        lastValidTime = now;
    } else if (isOn && now - lastValidTime >= turnOffTimeThreshold) {
        TurnOff();
    }
}

void PlayerControlCore::WarnOnce(const std::string& message) {
    if (warned_) return;
    warned_ = true;
    engine::LogWarning(fmt::format("{} '{}': {}", engine::TypeName(*this), name(), message));
}

// The returned pointer does not own the pose, and callers use it only while handling the detection
// it came from.
const Pose* PlayerControlCore::PlaceablePose(const PoseDetection& poseDetection, int32_t slot, bool requireScale) {
    if (videoFrameRect == nullptr || slot < 0) return nullptr;
    std::shared_ptr<PlayerPose> playerPose = poseDetection.GetPlayerPose(slot);
    if (!playerPose || !playerPose->pose) return nullptr;
    const Pose* pose = playerPose->pose.get();
    if (!DetectorGameWorldUtils::IsUsableFrameSize(poseDetection.frameSize)) {
        WarnOnce(fmt::format("pose frame of size {}x{} ignored", poseDetection.frameSize.x, poseDetection.frameSize.y));
        return nullptr;
    }
    if (requireScale) {
        if (!std::isfinite(pose->pixelsPerInch) || pose->pixelsPerInch < 0) {
            WarnOnce(fmt::format("pose with scale {} ignored", pose->pixelsPerInch));
            return nullptr;
        }
        // A scale of exactly 0 is refused without a warning, unlike a negative or non-finite one.
        if (pose->pixelsPerInch == 0) return nullptr;
    }
    // A pose that passes the checks ends the run of bad input, so the next problem is reported
    // again. One flag covers both kinds of warning.
    warned_ = false;
    return pose;
}

glm::vec3 PlayerControlCore::ToWorld(glm::vec2 pixel, glm::vec2 frameSize) const {
    return DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace(*videoFrameRect, pixel, frameSize);
}

}  // namespace Lumo
