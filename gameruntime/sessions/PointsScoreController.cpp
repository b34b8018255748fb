/*
 * Keeps one player's points and reports changes to that side's score controller. Changes by level
 * go through UpdatePointsByDelta, which like SetPoints alters the shared score object and then
 * calls Push. The Emit methods reach another player's points by finding the session controller in
 * the scene and searching its object and children for a matching peer.
 */
#include "gameruntime/sessions/PointsScoreController.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/definitions/PlayerExtensions.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {
namespace {

const char* AgentName(Agent agent) {
    switch (agent) {
        case Agent::PlayerOne: return "PlayerOne";
        case Agent::PlayerTwo: return "PlayerTwo";
        case Agent::Environment: return "Environment";
    }
    return "Unknown";
}

}  // namespace

void PointsScoreController::OnCreated() {
    // Until this has run there is no score: UpdatePointsByDelta and SetPoints then return without
    // effect, and the Emit methods send 0.
    score = std::make_shared<PointsScore>(PlayerExtensions::Index(player), false);
    score->SetValue(initialPoints);
    if (BazaarPartyScoreController* controller = scoreController.get()) {
        controller->SetScore(score, true);
    } else {
        engine::LogWarning(fmt::format("PointsScoreController on {}: no score controller set; points are not shown",
                                       gameObject().GetSceneObjectPath()));
    }
}

void PointsScoreController::UpdatePointsByIndex(int pointLevelIndex) {
    // The sign is tested first, because a negative index cast to size_t would become a huge
    // number. With levels {10, 25, 50}, index 1 adds 25 and index 3 is refused.
    if (pointLevelIndex < 0 || static_cast<size_t>(pointLevelIndex) >= pointLevels.size()) {
        engine::LogError(fmt::format("Requested point level {} exceeds defined range.", pointLevelIndex));
        return;
    }
    UpdatePointsByDelta(pointLevels[static_cast<size_t>(pointLevelIndex)]);
}

void PointsScoreController::UpdatePointsByDelta(int delta) {
    if (!score) return;
    score->UpdateValueByDelta(delta);
    Push();
}

void PointsScoreController::SetPoints(int currPoint) {
    if (!score) return;
    score->SetValue(currPoint);
    Push();
}

ObjectLabel::Key PointsScoreController::GetAgentObjectLabelEquivalent() const {
    return player == Agent::PlayerOne ? ObjectLabel::Key::PlayerOne : ObjectLabel::Key::PlayerTwo;
}

void PointsScoreController::EmitValueToPlayerOneScoreController(int multiplier) {
    EmitValueAndEmitToPlayerScore(multiplier, Agent::PlayerOne);
}

void PointsScoreController::EmitValueToPlayerTwoScoreController(int multiplier) {
    EmitValueAndEmitToPlayerScore(multiplier, Agent::PlayerTwo);
}

void PointsScoreController::EmitValueAndEmitToPlayerScore(int multiplier, Agent agent) {
    auto* sessionController = engine::FindObjectOfType<BazaarPartyGameSessionController>();
    if (!sessionController) {
        engine::LogWarning(fmt::format("No score controller in scene. {} will not function",
                                       gameObject().GetSceneObjectPath()));
        return;
    }
    // Read before the target changes, which matters when the target is this controller: 12 points
    // with multiplier 1 become 24. Sent to the other player with multiplier -1, the same 12 are
    // taken off there while this score stays put.
    int value = score ? score->value() : 0;
    for (PointsScoreController* target :
         sessionController->gameObject().GetComponentsInChildren<PointsScoreController>(true)) {
        // Only the first peer with the wanted agent gets the points; the return below then skips
        // the warning for no match.
        if (target->player != agent) continue;
        target->UpdatePointsByDelta(multiplier * value);
        return;
    }
    engine::LogWarning(fmt::format("Cannot find PointsScoreControllers matching {} in scene. {} will not function",
                                   AgentName(agent), sessionController->gameObject().name()));
}

void PointsScoreController::Push() {
    // Without a score controller the points still change and are merely not shown.
    if (BazaarPartyScoreController* controller = scoreController.get()) controller->UpdateScore(score);
}

}  // namespace Fizzmoor::Common
