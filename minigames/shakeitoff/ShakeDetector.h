#pragma once

#include "buildingblocks/standingheight/StandingHeightEstimatorImpl.h"

#include <glm/vec3.hpp>

#include <optional>

namespace Lumo {
class PlayerPose;
}

namespace Fizzmoor::ShakeItOff {

// Decides when a joined creature has been shaken loose: the pull on its joint, scaled to the
// player's size on screen, must pass a threshold, keep passing it (with a short grace) and last
// 0.15 s; meanwhile it samples the creature's velocities, preferring those towards the opponent,
// and flings the creature with the best of them. One per creature; main thread.
class ShakeDetector {
public:
    static constexpr double timeRequiredToBreakJoint = 0.15;
    static constexpr double timeMarginForContinueShake = 0.1;
    static constexpr double minimumShakeForceThreshold = 120.0;
    static constexpr double forceThresholdMultiplierForHard = 0.32;
    static constexpr double expectedPixelsPerInch = 2.0;
    static constexpr float ejectionVelocityXMin = 5.4f;
    static constexpr float ejectionVelocityXMax = 13.5f;
    static constexpr float ejectionVelocityYMin = 10.8f;
    static constexpr float ejectionVelocityYMax = 12.825f;
    static constexpr float maximumEjectionVelocityMagnitude = 54.0f;
    static constexpr int ejectionVelocityNSamples = 15;
    static constexpr float ejectionVelocityProbabilityAddTowardsOpponent = 0.8f;

    bool isHardNode = false;
    Fizzmoor::Common::StandingHeightEstimatorImpl::ReservoirRandomSample<glm::vec3> ejectionVelocitySamples{
        ejectionVelocityNSamples};
    std::optional<double> shakeStartTime;
    std::optional<float> awaitingShakeStartTime;

    void SetIsHardNode(bool hard) { isHardNode = hard; }
    void ResetState();
    double Threshold() const;
    // One pose frame with the joint's current force and the creature's velocity; true when this
    // frame starts a shake.
    bool UpdateState(const Lumo::PlayerPose& pose, const glm::vec3& jointForce, const glm::vec3& velocity);
    // The velocity to fling the creature with when the joint is due to break at `currentFrameTime`.
    std::optional<glm::vec3> BreakJointWithVelocity(int playerIndex, double currentFrameTime);
    void UpdateEjectionVelocitySamples(const Lumo::PlayerPose& pose, const glm::vec3& velocity);
    // |force| x 1 / (pixels per inch x 0.5).
    static double GetAdjustedForceMagnitude(const glm::vec3& force, double pixelsPerInch);
    std::optional<glm::vec3> CalculateEjectionVelocityFromSamples(int attachedPlayerIndex) const;
    // Player 0: x > 0; any other player: x < 0.
    static bool IsVelocityTowardsOpponent(int playerIndex, const glm::vec3& velocity);
};

}  // namespace Fizzmoor::ShakeItOff
