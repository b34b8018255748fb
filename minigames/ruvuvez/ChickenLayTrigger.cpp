/*
 * Adds up the steps of the watched points each frame and pays them out as lay commands. Positions
 * are stored even while the game is not playing, so movement made before play does not count as
 * one big step when it starts.
 */
#include "minigames/ruvuvez/ChickenLayTrigger.h"

#include "engine/core/GameObject.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/ruvuvez/ChickenBehaviour.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace Fizzmoor::EggDrop {

void ChickenLayTrigger::OnFrame() {
    last_.resize(watchedNodes.size());
    const bool playing = !gameCore || gameCore->state.Value() == Fizzmoor::Common::GameState::Playing;
    for (size_t i = 0; i < watchedNodes.size(); ++i) {
        engine::GameObject* node = watchedNodes[i].get();
        if (!node || !node->activeInHierarchy()) {
            last_[i].reset();
            continue;
        }
        const glm::vec3 now = node->transform().position();
        if (last_[i] && playing) {
            const float step = glm::length(now - *last_[i]);
            if (std::isfinite(step) && step <= maximumStep) travelled += step;
        }
        last_[i] = now;
    }
    if (!playing) {
        travelled = 0.0f;
        return;
    }
    // Zero or less would keep the loop below from ending.
    if (distancePerCommand <= 0.0f) return;
    // The remainder carries over: 2.5 units at 1.2 each give two commands and leave 0.1.
    while (travelled >= distancePerCommand) {
        travelled -= distancePerCommand;
        if (chicken) chicken->PlayLayEggAnimation();
    }
}

}  // namespace Fizzmoor::EggDrop
