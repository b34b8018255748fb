/*
 * Moves the held colour on beats and eases it between them, both through SetColor so that the
 * targets follow.
 */
#include "buildingblocks/beatkit/AudioBeatBasedSetColorChanger.h"

namespace Rhythm {

void AudioBeatBasedSetColorChanger::OnBeat() {
    isOnBeat = true;
    if (!isActiveAndEnabled()) return;
    const glm::vec4 target = RandomColor();
    // The callbacks hold a Ref: once the component is gone, they read white and write nothing.
    engine::Ref<AudioBeatBasedSetColorChanger> self(this);
    StartBeatMovement<glm::vec4>(
        target, timeToBeat, [self] { return self ? self->GetColor() : glm::vec4(1.0f); },
        [self](const glm::vec4& value) {
            if (self) self->SetColor(value);
        });
}

void AudioBeatBasedSetColorChanger::OnFrame() {
    if (isOnBeat) return;
    SetColor(RestStep(color, restColor, restSmoothTime));
}

}  // namespace Rhythm
