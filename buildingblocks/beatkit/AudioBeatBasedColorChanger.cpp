/*
 * Drives an image's colour from two sides: a beat starts a movement toward a colour from
 * RandomColor, and OnFrame eases back to restColor, with isOnBeat keeping OnFrame from writing
 * during a beat.
 */
#include "buildingblocks/beatkit/AudioBeatBasedColorChanger.h"

#include "engine/core/GameObject.h"

namespace Rhythm {

engine::ui::Image* AudioBeatBasedColorChanger::Target() {
    if (!image) image = GetComponent<engine::ui::Image>();
    return image.get();
}

void AudioBeatBasedColorChanger::OnStarted() { Target(); }

void AudioBeatBasedColorChanger::OnBeat() {
    isOnBeat = true;
    if (!isActiveAndEnabled()) return;
    const glm::vec4 target = RandomColor();
    engine::Ref<engine::ui::Image> shown(Target());
    StartBeatMovement<glm::vec4>(
        target, timeToBeat, [shown] { return shown ? shown->color() : glm::vec4(1.0f); },
        [shown](const glm::vec4& color) {
            if (shown) shown->SetColor(color);
        });
}

void AudioBeatBasedColorChanger::OnFrame() {
    if (isOnBeat) return;
    // restSmoothTime acts as a rate: at 5 with a 0.02 s frame, a tenth of the remaining gap
    // closes.
    if (engine::ui::Image* shown = Target()) shown->SetColor(RestStep(shown->color(), restColor, restSmoothTime));
}

}  // namespace Rhythm
