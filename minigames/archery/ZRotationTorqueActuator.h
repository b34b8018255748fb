#pragma once

#include "engine/core/Ref.h"
#include "minigames/archery/ZRotationActuator.h"

namespace engine {
class Rigidbody2D;
}

namespace Fizzmoor::Archery {

// Each physics step pushes a 2D body with a torque impulse proportional to the target angle
// itself (degrees to radians times the body's inertia), so it keeps turning towards the target's
// side; with limits the body's rotation is held inside them.
class ZRotationTorqueActuator : public ZRotationActuator {
public:
    static constexpr float kDegreesToRadians = 0.017453292f;

    engine::Ref<engine::Rigidbody2D> rotationTarget;
    // The last torque applied.
    float rotationNeeded = 0.0f;

    void OnPhysicsStep() override;
};

}  // namespace Fizzmoor::Archery
