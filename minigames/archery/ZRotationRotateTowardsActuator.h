#pragma once

#include "engine/core/Ref.h"
#include "minigames/archery/ZRotationActuator.h"

namespace engine {
class Rigidbody2D;
}

namespace Fizzmoor::Archery {

// Each physics step moves a 2D body's rotation straight to the last target angle.
class ZRotationRotateTowardsActuator : public ZRotationActuator {
public:
    engine::Ref<engine::Rigidbody2D> rotationTarget;
    // The target minus the body's rotation at the last step.
    float rotationNeeded = 0.0f;

    void OnPhysicsStep() override;
};

}  // namespace Fizzmoor::Archery
