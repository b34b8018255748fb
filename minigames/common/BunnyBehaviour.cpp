/*
 * Keeps a score out of two parts: time points, which only accumulate, and distance points, worked
 * out afresh from the current position, so sliding back left lowers the score.
 */
#include "minigames/common/BunnyBehaviour.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

#include <cmath>

namespace Fizzmoor::Common {

void BunnyBehaviour::OnCreated() { lastUpdateTime = engine::Time::time(); }

void BunnyBehaviour::OnPhysicsStep() {
    const double now = engine::Time::time();
    const double elapsed = now - lastUpdateTime;
    if (elapsed <= kUpdateInterval) return;
    // Uses the time really elapsed, not the nominal interval, so late steps lose nothing: 0.25 s
    // at 8 per second adds 2.
    totalPoints += pointsPerTick * static_cast<float>(elapsed);
    const float x = transform().position().x;
    // At x = 0 this is 9.6 / 19.2 * 50 = 25. It is not clamped, so left of the slope it goes
    // negative.
    const float distancePoints = (x - kSlopeLeft) / (kSlopeRight - kSlopeLeft) * pointsPerDistance;
    lastUpdateTime = now;
    PointsScoreController* controller = scoreController.get();
    if (!controller) {
        engine::LogError(fmt::format("BunnyBehaviour on {}: no points score controller", gameObject().GetSceneObjectPath()));
        return;
    }
    // Halves round to the even neighbour.
    controller->SetPoints(static_cast<int>(std::nearbyint(distancePoints + totalPoints)));
}

}  // namespace Fizzmoor::Common
