/*
 * Turns a stream of pose frames into one decision: when a joint gives way, and with what velocity.
 * UpdateState opens a shake on the first strong frame and gathers velocity samples on the frames
 * after it. BreakJointWithVelocity then answers for the same clock, once the shake is old enough
 * and no wait is open. The start time, the wait and the samples belong to one shake, so ResetState
 * clears them together.
 */
#include "minigames/shakeitoff/ShakeDetector.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::ShakeItOff {

// isHardNode stays as it is, because it describes the body point and not the shake.
void ShakeDetector::ResetState() {
    shakeStartTime.reset();
    awaitingShakeStartTime.reset();
    ejectionVelocitySamples.Clear();
}

double ShakeDetector::Threshold() const {
    // A hard node gives way sooner: 120 x 0.32 = 38.4 instead of 120.
    return isHardNode ? minimumShakeForceThreshold * forceThresholdMultiplierForHard : minimumShakeForceThreshold;
}

double ShakeDetector::GetAdjustedForceMagnitude(const glm::vec3& force, double pixelsPerInch) {
    // Written as a negated test so that a NaN size ends here too.
    if (!(pixelsPerInch > 0.0)) return 0.0;  // no size known: no pull counts
    // At 2 pixels per inch the divisor is 1 and a force of 120 counts as 120; at 4 it takes 240 to
    // reach the same value.
    return static_cast<double>(glm::length(force)) * 1.0 / (pixelsPerInch * 0.5);
}

bool ShakeDetector::UpdateState(const Lumo::PlayerPose& pose, const glm::vec3& jointForce, const glm::vec3& velocity) {
    const double ppi = pose.pose ? pose.pose->pixelsPerInch : 0.0;
    const double adjusted = GetAdjustedForceMagnitude(jointForce, ppi);
    const double threshold = Threshold();
    if (!shakeStartTime) {
        if (adjusted >= threshold) {
            awaitingShakeStartTime.reset();
            shakeStartTime = pose.frameTime;
            return true;
        }
        return false;
    }
    UpdateEjectionVelocitySamples(pose, velocity);
    if (!awaitingShakeStartTime) {
        awaitingShakeStartTime = static_cast<float>(pose.frameTime);
    } else if (adjusted >= threshold) {
        awaitingShakeStartTime.reset();
    } else if (pose.frameTime - *awaitingShakeStartTime >= timeMarginForContinueShake) {
        // The samples go with the times, so a later shake can't be flung by velocities from this
        // one.
        ResetState();
    }
    return false;
}

std::optional<glm::vec3> ShakeDetector::BreakJointWithVelocity(int playerIndex, double currentFrameTime) {
    // An open wait blocks the break, so the latest frame must itself have reached the threshold.
    if (!shakeStartTime || awaitingShakeStartTime || currentFrameTime - *shakeStartTime < timeRequiredToBreakJoint) {
        return std::nullopt;
    }
    return CalculateEjectionVelocityFromSamples(playerIndex);
}

bool ShakeDetector::IsVelocityTowardsOpponent(int playerIndex, const glm::vec3& velocity) {
    return playerIndex == 0 ? velocity.x > 0.0f : velocity.x < 0.0f;
}

void ShakeDetector::UpdateEjectionVelocitySamples(const Lumo::PlayerPose& pose, const glm::vec3& velocity) {
    const float r = engine::Random::Range(0.0f, 1.0f);
    const bool toward = IsVelocityTowardsOpponent(pose.playerIndex, velocity);
    // A velocity towards the opponent is kept with chance 0.8, any other, including x = 0, with
    // 0.2.
    if (r <= (toward ? ejectionVelocityProbabilityAddTowardsOpponent : 1.0f - ejectionVelocityProbabilityAddTowardsOpponent)) {
        ejectionVelocitySamples.Add(velocity);
    }
}

std::optional<glm::vec3> ShakeDetector::CalculateEjectionVelocityFromSamples(int attachedPlayerIndex) const {
    if (ejectionVelocitySamples.Count() == 0) {
        engine::LogError("No samples available");
        return std::nullopt;
    }
    glm::vec3 best(0.0f);
    for (const glm::vec3& sample : ejectionVelocitySamples.GetSamples()) {
        // The search starts from zero, so only samples towards the opponent can replace it.
        if (attachedPlayerIndex == 0 ? sample.x > best.x : sample.x < best.x) best = sample;
    }
    const float length = glm::length(best);
    // Scaling keeps the direction; the clamps below then bound each axis. (30, 72, 0) has length
    // 78, shrinks to about (20.8, 49.8, 0) and leaves as (13.5, 12.825, 0).
    if (length > maximumEjectionVelocityMagnitude) best *= maximumEjectionVelocityMagnitude / length;
    const float sign = best.x < 0.0f ? -1.0f : 1.0f;
    const float x = std::clamp(sign * std::max(std::abs(best.x), ejectionVelocityXMin), -ejectionVelocityXMax, ejectionVelocityXMax);
    const float y = std::clamp(best.y, ejectionVelocityYMin, ejectionVelocityYMax);
    return glm::vec3(x, y, 0.0f);
}

}  // namespace Fizzmoor::ShakeItOff
