/*
 * Passes one side's score on to its listeners, its scoreboard and, for UpdateScore, a floating
 * change label. Both entry points store the score before raising the event, so a handler that
 * reads score() gets the new value; the scoreboard text follows the event.
 */
#include "gameruntime/scores/BazaarPartyScoreController.h"

#include "engine/core/GameObject.h"
#include "gameruntime/scores/BazaarScoreChange.h"

#include <glm/gtc/quaternion.hpp>

namespace Fizzmoor::Common {

int BazaarPartyScoreController::score() const { return mCurrentScore ? mCurrentScore->value() : 0; }

void BazaarPartyScoreController::UpdateScore(std::shared_ptr<IScoreType> newScore, std::optional<glm::vec2> position) {
    if (gameEnded || !newScore) return;
    mCurrentScore = newScore;
    scoreUpdated.Invoke(newScore->value(), newScore->lastDelta());
    if (Scoreboard* board = scoreboard.get()) board->UpdateScore(newScore->stringValue(), false);
    if (!position || !newScore->shouldAnimateDelta() || !scoreChangeTemplate.build) return;
    // At the given point with the template's own rotation: instantiate at the template's
    // placement first, then move.
    engine::GameObject& label = engine::Instantiate(scoreChangeTemplate);
    label.transform().SetPosition(glm::vec3(position->x, position->y, 0.0f));
    // The label shares the score object and reads its text and delta later, at its own start.
    if (auto* change = label.GetComponentInChildren<BazaarScoreChange>(true)) change->currentScoreState = newScore;
}

void BazaarPartyScoreController::SetScore(std::shared_ptr<IScoreType> newScore, bool updateUI) {
    // After the end, a call without updateUI still stores the score and notifies listeners.
    if ((gameEnded && updateUI) || !newScore) return;
    mCurrentScore = newScore;
    scoreUpdated.Invoke(newScore->value(), 0);
    if (!updateUI) return;
    if (Scoreboard* board = scoreboard.get()) board->UpdateScore(newScore->stringValue(), false);
}

}  // namespace Fizzmoor::Common
