/*
 * The fields are read once, at start, so whoever spawns the label must fill them before then.
 * Start sets text and colour, then a tween moves the object and destroys it on completion.
 */
#include "gameruntime/ui/PopScore.h"

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include <string>

namespace Fizzmoor::Common {

void PopScore::OnStarted() {
    if (engine::ui::Text* label = scoreLabel.get()) {
        // 5 shows as "+5"; 0 shows as "0" and, like -3, takes negativeColor.
        label->SetText(score > 0 ? "+" + std::to_string(score) : std::to_string(score));
        label->SetColor(overrideColor ? *overrideColor : (score > 0 ? positiveColor : negativeColor));
    }
    glm::vec3 delta = overrideTransformDelta ? *overrideTransformDelta : glm::vec3(0.0f, animationYDelta, 0.0f);
    engine::GameObject* self = &gameObject();
    engine::Tweens::Move(transform(), transform().position() + delta, animationDuration)
        ->SetEase(engine::Ease::OutCubic)
        .OnComplete([self = engine::Ref<engine::GameObject>(self)] {
            if (engine::GameObject* live = self.get()) engine::Destroy(live);
        });
}

}  // namespace Fizzmoor::Common
