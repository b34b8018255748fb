/*
 * Filters incoming angles by size and cooldown and raises the event for the angle's sign, then the
 * general one.
 */
#include "buildingblocks/behaviours/ZRotationStepEmitter.h"

#include "engine/time/Time.h"

#include <cmath>

namespace Fizzmoor::Common {

void ZRotationStepEmitter::UpdateRotation(float z) {
    // Checked before the size, so even a small angle across zero lifts the cooldown: with a step
    // of 5, the angles 6, -1, -6 fire twice.
    if ((z < 0.0f) != isNegative) {
        lastUpdateTime = -std::numeric_limits<double>::infinity();
        isNegative = z < 0.0f;
    }
    const double now = engine::Time::time();
    if (now < lastUpdateTime + cooldown || std::fabs(z) < stepMagnitude) return;
    if (z >= 0.0f) {
        onRotationEventPositiveAngle.Invoke(z);
    } else {
        onRotationEventNegativeAngle.Invoke(z);
    }
    onRotationEvent.Invoke(z);
    lastUpdateTime = now;
}

}  // namespace Fizzmoor::Common
