/*
 * Raises at most one event per call; an object with neither tag is ignored without a log.
 */
#include "buildingblocks/behaviours/ParticleSystemTriggerInfoReceiver.h"

namespace Fizzmoor::Common {

void ParticleSystemTriggerInfoReceiver::ParticleEnter(engine::GameObject& obj) {
    if (obj.CompareTag(kPlayer1Tag)) {
        p1ParticleEnter.Invoke();
    } else if (obj.CompareTag(kPlayer2Tag)) {
        p2ParticleEnter.Invoke();
    }
}

}  // namespace Fizzmoor::Common
