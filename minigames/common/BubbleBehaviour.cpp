/*
 * Pays out a popped bubble. The points controllers are collected at creation; a pop looks for the
 * one whose label matches the player, adds the points to it and then shows them at the bubble's
 * position. Pops outside an active game are ignored.
 */
#include "minigames/common/BubbleBehaviour.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "foundation/util/GameState.h"
#include "gameruntime/ui/PopScore.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

void BubbleBehaviour::OnCreated() {
    GameControlledBehaviour::OnCreated();
    pointsScoreControllers.clear();
    for (PointsScoreController* controller : engine::FindObjectsOfType<PointsScoreController>()) {
        pointsScoreControllers.emplace_back(controller);
    }
}

void BubbleBehaviour::KilledBy(ObjectLabel::Key player) {
    if (!GameStateExtensions::IsConsideredActive(currentGameState)) return;
    PointsScoreController* owner = nullptr;
    for (const auto& ref : pointsScoreControllers) {
        PointsScoreController* controller = ref.get();
        // A reference may have become null since creation, so each is checked; the first match
        // wins.
        if (controller && controller->GetAgentObjectLabelEquivalent() == player) {
            owner = controller;
            break;
        }
    }
    if (!owner) {
        engine::LogError(fmt::format("BubbleBehaviour on {}: no points score controller for player {}",
                                     gameObject().GetSceneObjectPath(), player == ObjectLabel::Key::PlayerOne ? 1 : 2));
        return;
    }
    // The scale at the moment of the pop counts: scale 3 at 10 points each pays 30.
    const int points = scale * pointsPerScale;
    owner->UpdatePointsByDelta(points);
    // The points are already awarded, so a missing template costs only the display.
    if (!popScoreTemplate) return;
    engine::GameObject& pop = engine::Instantiate(*popScoreTemplate, *gameObject().scene(), transform().position());
    if (auto* label = pop.GetComponentInChildren<PopScore>(true)) label->score = points;
}

}  // namespace Fizzmoor::Common
