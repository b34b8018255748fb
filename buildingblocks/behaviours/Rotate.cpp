/*
 * Both overloads end in Turn, which records the step and the scaled angles before applying them.
 */
#include "buildingblocks/behaviours/Rotate.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"

namespace Fizzmoor::Common {

void Rotate::ApplyRotation() { Turn(1.0f); }

void Rotate::ApplyRotation(float, float, float, float smoothDeltatime) {
    Turn(smoothDeltatime != 0.0f ? smoothDeltatime : engine::Time::smoothDeltaTime());
}

void Rotate::Turn(float step) {
    smoothing = step;
    currentUpdateSpeed = speed * step;
    engine::Transform& t = transform();
    if (space == Space::Self) {
        t.Rotate(currentUpdateSpeed);
    } else {
        // Multiplying from the left turns about the world's axes; the reverse order would use the
        // object's own.
        t.SetRotation(engine::EulerToQuat(currentUpdateSpeed) * t.rotation());
    }
}

}  // namespace Fizzmoor::Common
