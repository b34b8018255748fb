#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameruntime/sessions/PointsScoreController.h"

namespace Fizzmoor::Common {

// The sliding bunny's score: points for every second of game time plus points for how far right
// the bunny is on the slope, written to the owner's points controller every physics step (at most
// every 0.2 s). Counts from creation, whatever the game state.
class BunnyBehaviour : public engine::Component {
public:
    static constexpr float kUpdateInterval = 0.2f;  // seconds
    static constexpr float kSlopeLeft = -9.6f;
    static constexpr float kSlopeRight = 9.6f;

    float pointsPerTick = 8.0f;       // per second of game time
    float pointsPerDistance = 50.0f;  // at the right end of the slope
    engine::Ref<PointsScoreController> scoreController;
    double lastUpdateTime = 0.0;
    float totalPoints = 0.0f;

    void OnCreated() override;
    void OnPhysicsStep() override;
};

}  // namespace Fizzmoor::Common
