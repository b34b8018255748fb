/*
 * Fills in a score change label when it starts, then lets it rise and remove itself. Text and
 * colour are both settled first, so an unusable label is destroyed before any tween begins.
 */
#include "gameruntime/scores/BazaarScoreChange.h"

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"

#include <optional>

namespace Fizzmoor::Common {

void BazaarScoreChange::OnStarted() {
    std::optional<std::string> text;
    std::optional<glm::vec4> color;
    if (currentScoreState) {
        text = currentScoreState->GetDisplayStringForChanged();
        int delta = currentScoreState->lastDelta();
        if (delta < 0) {
            color = negativeScoreColor;
        } else if (delta > 0) {
            // Index 0 gets the first player's colour and any other index the second's; losses
            // share one colour.
            color = currentScoreState->playerIndex() != 0 ? player2PositiveScoreColor : player1PositiveScoreColor;
        }
    }
    engine::ui::Text* label = scoreLabel.get();
    if (!text || !color || !label) {
        engine::Destroy(&gameObject());
        return;
    }
    label->SetText(*text);
    label->SetColor(*color);
    // The completion callback holds a weak handle because the object may be destroyed before the
    // rise ends.
    engine::Ref<engine::GameObject> self = &gameObject();
    engine::Tweens::MoveY(transform(), transform().position().y + kRise, kRiseDuration)
        ->SetEase(engine::Ease::OutCubic)
        .OnComplete([self] {
            if (engine::GameObject* object = self.get()) engine::Destroy(object);
        });
}

}  // namespace Fizzmoor::Common
