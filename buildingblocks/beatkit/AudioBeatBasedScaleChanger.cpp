/*
 * Starts a movement of the object's local scale on a beat, and eases the scale toward restScale on
 * frames when isOnBeat is false.
 */
#include "buildingblocks/beatkit/AudioBeatBasedScaleChanger.h"

#include "engine/core/Transform.h"

namespace Rhythm {

void AudioBeatBasedScaleChanger::OnBeat() {
    isOnBeat = true;
    if (!isActiveAndEnabled()) return;
    engine::Transform* own = &transform();
    StartBeatMovement<glm::vec3>(
        beatScale, timeToBeat, [own] { return own->localScale(); },
        [own](const glm::vec3& scale) { own->SetLocalScale(scale); });
}

void AudioBeatBasedScaleChanger::OnFrame() {
    // Easing during a beat would write the same scale as the beat's movement.
    if (isOnBeat) return;
    transform().SetLocalScale(RestStep(transform().localScale(), restScale, restSmoothTime));
}

}  // namespace Rhythm
