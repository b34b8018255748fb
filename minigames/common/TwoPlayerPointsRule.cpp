/*
 * Links the two scores, the session's score display and the game's state. OnStarted shows the
 * initial scores and subscribes to the state; the two flags set there decide whether Award accepts
 * points. A game runs once: after Ending, a return to Playing is ignored.
 */
#include "minigames/common/TwoPlayerPointsRule.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

void TwoPlayerPointsRule::OnStarted() {
    for (int player = 0; player < 2; ++player) {
        BazaarPartyScoreController* controller =
            sessionController ? sessionController->GetScoreController(player) : nullptr;
        // A missing controller is logged and the other player is still set up.
        if (controller) {
            controller->SetScore(scores[static_cast<size_t>(player)], true);
        } else {
            engine::LogError(fmt::format("{}: no score controller for player {}", logName, player + 1));
        }
    }
    if (!gameCore) {
        engine::LogError(fmt::format("{}: no game core on {}", logName, gameObject().GetSceneObjectPath()));
        return;
    }
    gameCore->state
        .Subscribe([this](const GameState& state) {
            // States other than Playing and Ending leave the flags alone, so points still count
            // during them once play has begun.
            if (state == GameState::Playing && !playing_ && !ended_) {
                // Set before the event, so a listener may already award points.
                playing_ = true;
                onPlaying.Invoke();
            } else if (state == GameState::Ending && !ended_) {
                playing_ = false;
                ended_ = true;
                onEnding.Invoke();
            }
        })
        .AddTo(destroyCancellationToken());
}

bool TwoPlayerPointsRule::Award(int player, int points, const glm::vec3& position) {
    // Refused silently; negative points pass and lower the score.
    if (!playing_ || points == 0) return false;
    if (player < 0 || player > 1) {
        engine::LogError(fmt::format("{}: points for an unknown player {}", logName, player));
        return false;
    }
    const auto& score = scores[static_cast<size_t>(player)];
    score->UpdateValueByDelta(points);
    // The score has already changed, so without a controller the award still counts and returns
    // true.
    if (BazaarPartyScoreController* controller = sessionController ? sessionController->GetScoreController(player) : nullptr) {
        controller->UpdateScore(score, glm::vec2(position.x, position.y));
    }
    return true;
}

}  // namespace Fizzmoor::Common
