/*
 * Converts the stored target angle into a torque impulse on each physics step, then applies the
 * limits to the body's actual rotation, and last updates the animator flag. Nothing happens before
 * a first angle arrives.
 */
#include "minigames/archery/ZRotationTorqueActuator.h"

#include "engine/base/Log.h"
#include "engine/physics2d/ForceMode2D.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Archery {

void ZRotationTorqueActuator::OnPhysicsStep() {
    if (!HasTarget()) return;
    if (engine::Rigidbody2D* body = rotationTarget.get()) {
        const float torque = *zRotationNeeded * kDegreesToRadians * body->inertia();
        rotationNeeded = torque;
        engine::LogInfo(fmt::format("Applying Torque: {0}", torque));
        body->AddTorque(torque, engine::ForceMode2D::Impulse);
        if (setAngleLimit) {
            const float low = std::min(minAngle, maxAngle);
            const float high = std::max(minAngle, maxAngle);
            const float rotation = body->rotation();
            const float held = std::clamp(rotation, low, high);
            if (held != rotation) body->SetRotation(held);
            // At a limit, a torque pointing outward stops the spin, while one pointing back inside
            // leaves it free to return.
            if ((torque >= 0.0f && held >= high) || (torque <= 0.0f && held <= low)) body->SetAngularVelocity(0.0f);
        }
    }
    UpdateRotatingLook();
}

}  // namespace Fizzmoor::Archery
