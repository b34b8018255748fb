#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {
class AudioClip;
}

namespace Fizzmoor::ChopperRace {

// Tuning of Chopper Race.
struct ChopperRaceGameConfig {
    // Players of every per-player loop; at most 2.
    int32_t numberOfPlayers = 2;
    // Gravity scale of every chopper's body.
    float gravity = 0.06f;
    // Lift impulse per unit of average motion energy.
    float crazyMotionEnergyMultiplier = 0.05f;
    // Seconds between lift steps; also the oldest motion result that still lifts.
    float attributeVelocityTick = 0.1f;
    // No lift at or above this vertical speed; also the cap of the chopper's speed.
    float maximumVelocityY = 0.25f;
    // Cap of one lift impulse (before the chopper's x 5.4).
    float maximumImpulseForce = 0.05f;
    // Head steering; also tilts the lift direction.
    bool enableHeadTilt = false;
    // Share of the chopper's own up axis in the lift direction.
    float directionContribution = 0.2f;
    // Turn rate per degree of head tilt beyond the start angle.
    float headTiltRotateSpeed = 1.0f;
    // Degrees of head tilt below which the chopper does not turn.
    float headTiltStartRotateAngle = 10.0f;
    float rotationInputMultiplier = 1.0f;
    // Shapes the head-tilt angle (0..1 to 0..1) before the thresholds; the identity when empty.
    std::function<float(float)> tiltHeadRotationCurve;
    // Degrees per second.
    float maxHeadTiltRotationAngle = 25.0f;
    // Degrees from upright.
    float maxTiltAngle = 30.0f;
    // Looped on each chopper from the start of play.
    std::shared_ptr<engine::AudioClip> flySfx;
};

}  // namespace Fizzmoor::ChopperRace
