/*
 * Keeps both players' points for the pose-copy game and passes them to the session's score
 * controllers. Points arrive through the stage's playerScoreUpdated event, and the game core's
 * Ending state makes the rule end the stage and destroy its own object. A missing stage, core or
 * score controller is logged, and the rest goes on working.
 */
#include "minigames/copycat/CopyCatGameRule.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/PointsScore.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/copycat/CopyCatStage.h"

#include <fmt/format.h>

namespace Fizzmoor::CopyCat {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PointsScore;

void CopyCatGameRule::OnStarted() {
    // Must come before the stage subscription, because HandleScoreUpdated uses the score objects
    // without a null check.
    SetupScoreboards();
    if (CopyCatStage* source = stage.get()) {
        stageSource_ = source;
        // The handler holds a Ref instead of a bare pointer, so a call after the rule is gone does
        // nothing.
        stageHandle_ = source->playerScoreUpdated.Add([self = engine::Ref<CopyCatGameRule>(this)](int player, int delta) {
            if (CopyCatGameRule* rule = self.get()) rule->HandleScoreUpdated(player, delta);
        });
    } else {
        engine::LogError("CopyCatGameRule: no stage; nobody can score");
    }
    if (!gameCore) {
        engine::LogError(fmt::format("CopyCatGameRule: no game core on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    gameCore->state
        .Subscribe([this](const GameState& value) {
            if (value == GameState::Ending) EndGame();
        })
        .AddTo(destroyCancellationToken());
}

void CopyCatGameRule::OnDestroyed() {
    // A handle of 0 means not subscribed, so it is reset after removal.
    if (stageSource_ && stageHandle_ != 0) stageSource_->playerScoreUpdated.Remove(stageHandle_);
    stageHandle_ = 0;
}

void CopyCatGameRule::SetupScoreboards() {
    for (int i = 0; i < 2; ++i) {
        auto score = std::make_shared<PointsScore>(i, true);
        playerScores[static_cast<size_t>(i)] = score;
        auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr;
        if (controller) {
            controller->SetScore(score, true);
        } else {
            engine::LogError(fmt::format("CopyCatGameRule: no score controller for player {}", i));
        }
    }
}

void CopyCatGameRule::HandleScoreUpdated(int playerIndex, int delta) {
    if (playerIndex < 0 || playerIndex >= 2) {
        engine::LogError(fmt::format("CopyCatGameRule: a point for unknown player {}", playerIndex));
        return;
    }
    const size_t index = static_cast<size_t>(playerIndex);
    // The points are added even without a controller; only the display update is skipped.
    playerScores[index]->UpdateValueByDelta(delta);
    auto* controller = sessionController ? sessionController->GetScoreController(playerIndex) : nullptr;
    if (!controller) return;
    // Stays empty when no pop position is set for the player, and the score is still updated.
    std::optional<glm::vec2> at;
    if (engine::GameObject* position = playerPopScorePositions[index].get()) {
        const glm::vec3 world = position->transform().position();
        at = glm::vec2(world.x, world.y);
    }
    controller->UpdateScore(playerScores[index], at);
}

void CopyCatGameRule::EndGame() {
    if (CopyCatStage* source = stage.get()) source->EndGame();
    engine::Destroy(&gameObject());
}

}  // namespace Fizzmoor::CopyCat
