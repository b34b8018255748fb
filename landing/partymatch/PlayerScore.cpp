/*
 * Hides the star slots beyond the win target once at start; the later calls set the number, light
 * stars and switch on the confetti, and references that are not set are skipped.
 */
#include "landing/partymatch/PlayerScore.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"

#include <string>

namespace Fizzmoor::Common {

// Integer division makes odd counts round up: 9 gives 10 / 2 = 5, while 4 gives 5 / 2 = 2.
int32_t PlayerScore::TargetForRounds(int32_t numberOfRounds) { return (numberOfRounds + 1) / 2; }

void PlayerScore::OnStarted() {
    if (!quickmatchConfig) return;
    const int32_t target = TargetForRounds(quickmatchConfig->numberOfRounds);
    for (size_t i = 0; i < starContainers.size(); ++i) {
        if (static_cast<int32_t>(i) < target) continue;
        if (engine::GameObject* slot = starContainers[i].get()) slot->SetActive(false);
    }
}

void PlayerScore::SetGameScore(int32_t score) {
    if (engine::ui::Text* label = scoreLabel.get()) label->SetText(std::to_string(score));
}

void PlayerScore::SetCurrentStar(int32_t numberOfStar) {
    // The size check stops a score above the star list; zero or less lights nothing.
    for (size_t i = 0; i < stars.size() && static_cast<int32_t>(i) < numberOfStar; ++i) {
        if (engine::GameObject* star = stars[i].get()) star->SetActive(true);
    }
}

void PlayerScore::PlayConfetti() {
    if (engine::GameObject* effect = confetti.get()) effect->SetActive(true);
}

}  // namespace Fizzmoor::Common
