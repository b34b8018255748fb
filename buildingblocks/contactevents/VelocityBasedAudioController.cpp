/*
 * Overwrites the pitch each frame, giving 0 without horizontal speed, unless either reference is
 * unset.
 */
#include "buildingblocks/contactevents/VelocityBasedAudioController.h"

#include <cmath>

namespace Fizzmoor::Common {

void VelocityBasedAudioController::OnFrame() {
    if (!audioSource || !trackedRigidbody) return;
    audioSource->SetPitch(std::abs(trackedRigidbody->velocity().x) * velocityFactor);
}

}  // namespace Fizzmoor::Common
