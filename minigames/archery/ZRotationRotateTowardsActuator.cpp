/*
 * Hands the shared target angle, already clamped if limits are set, to the body on each physics
 * step once a first angle has arrived.
 */
#include "minigames/archery/ZRotationRotateTowardsActuator.h"

#include "engine/physics2d/Rigidbody2D.h"

namespace Fizzmoor::Archery {

void ZRotationRotateTowardsActuator::OnPhysicsStep() {
    if (!HasTarget()) return;
    if (engine::Rigidbody2D* body = rotationTarget.get()) {
        rotationNeeded = *zRotationNeeded - body->rotation();
        body->MoveRotation(*zRotationNeeded);
    }
    UpdateRotatingLook();
}

}  // namespace Fizzmoor::Archery
