#pragma once

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "gameruntime/core/GameControlledBehaviour.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/sessions/PointsScoreController.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Fizzmoor::Common {

// The pecking game's growing bubble: worth `scale` x `pointsPerScale` to the player who pops it
// while the game is active, shown as a pop score where it was.
class BubbleBehaviour : public GameControlledBehaviour {
public:
    int32_t pointsPerScale = 10;
    std::optional<engine::Prefab> popScoreTemplate;  // an object with a PopScore
    int32_t scale = 1;
    // Every points controller of the scene, found at creation.
    std::vector<engine::Ref<PointsScoreController>> pointsScoreControllers;

    void OnCreated() override;
    void IncrementScale() { scale += 1; }
    void SignalKilledByPlayer1() { KilledBy(ObjectLabel::Key::PlayerOne); }
    void SignalKilledByPlayer2() { KilledBy(ObjectLabel::Key::PlayerTwo); }

private:
    void KilledBy(ObjectLabel::Key player);
};

}  // namespace Fizzmoor::Common
