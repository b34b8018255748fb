#include "buildingblocks/behaviours/ZRotationVelocityActuator.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Fizzmoor::Common {

void ZRotationVelocityActuator::UpdateRotation(float z) {
    engine::LogDebug("ZRotationVelocityActuator: z rotation " + std::to_string(z));
    if (setVelocityLimit) z = std::clamp(z, std::min(minVelocity, maxVelocity), std::max(minVelocity, maxVelocity));
    velocity = z;
    // A speed factor of 0 would make the body's velocity infinite; such a setting stops it instead.
    outputVelocity = speedFactor != 0.0f ? -z / speedFactor : 0.0f;
    if (speedFactor == 0.0f) engine::LogError("ZRotationVelocityActuator: speedFactor is 0 on " + gameObject().name());
}

void ZRotationVelocityActuator::OnFrame() {
    if (!velocityTarget) return;
    velocityTarget->SetVelocity({outputVelocity, velocityTarget->velocity().y});
}

}  // namespace Fizzmoor::Common
