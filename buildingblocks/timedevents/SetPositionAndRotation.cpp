/*
 * Moves a particle system to a given place and emits a burst there.
 */
#include "buildingblocks/timedevents/SetPositionAndRotation.h"

namespace Fizzmoor::Common {

void SetPositionAndRotation::EmitOnPositionAndRotation(engine::GameObject*, glm::vec3 position, glm::quat rotation) {
    engine::ParticleSystem* system = itsParticleSystem.get();
    // With no system or a count of 0 or less, nothing is moved either.
    if (!system || amountToEmit <= 0) return;
    system->transform().SetPosition(position);
    system->transform().SetRotation(rotation);
    system->Emit(amountToEmit);
}

}  // namespace Fizzmoor::Common
