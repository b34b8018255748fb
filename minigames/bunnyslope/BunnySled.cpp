/*
 * Moves a bunny along a curved slope, keeping its place as a single world x. Hop only records
 * where a hop starts and ends; OnFrame then carries it out over the following frames, or slides
 * the bunny back when it is on the snow. Both paths finish in Place, which sets height and tilt
 * from the same curve.
 */
#include "minigames/bunnyslope/BunnySled.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "minigames/common/BunnyBehaviour.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::BunnySlope {
namespace {

using Common::BunnyBehaviour;

constexpr float kWidth = BunnyBehaviour::kSlopeRight - BunnyBehaviour::kSlopeLeft;

// The way up the slope from its foot (0) to its top (1).
float Along(float x) { return std::clamp((x - BunnyBehaviour::kSlopeLeft) / kWidth, 0.0f, 1.0f); }

}  // namespace

// Height profile rise * (f / 4 + 3 f^3 / 4): its steepness grows from a quarter of the average at
// the foot to two and a half times it at the top.
float BunnySled::SurfaceY(float x, float footY, float rise) {
    const float f = Along(x);
    return footY + rise * (0.25f * f + 0.75f * f * f * f);
}

float BunnySled::Steepness(float x, float rise) {
    const float f = Along(x);
    // The derivative of SurfaceY with respect to x, so the two formulas have to change together.
    return rise / kWidth * (0.25f + 2.25f * f * f);
}

float BunnySled::SlideSpeedAt(float x) const {
    if (rise <= 0.0f) return 0.0f;
    // Relative to the average slope, so a slideSpeed of 2.6 gives 0.65 at the foot and 6.5 at the
    // top. A flat slope returned above, which avoids dividing by zero.
    return std::max(0.0f, slideSpeed) * Steepness(x) / (rise / kWidth);
}

bool BunnySled::Active() const {
    return states && Common::GameStateExtensions::IsConsideredActive(states->gameState.Value());
}

bool BunnySled::Hop() {
    if (airborne() || !Active()) return false;
    hopFrom_ = x_;
    hopTo_ = std::min(highestX, x_ + std::max(0.0f, hopDistance));
    hopElapsed_ = 0.0f;
    return true;
}

void BunnySled::OnCreated() {
    const float x = transform().position().x;
    // A position that is not a finite number starts at the lowest place.
    x_ = std::isfinite(x) ? std::min(highestX, std::max(lowestX, x)) : lowestX;
    Place(SurfaceY(x_));
}

void BunnySled::OnFrame() {
    const float dt = engine::Time::deltaTime();
    if (airborne()) {
        hopElapsed_ += dt;
        const float f = hopSeconds > 0.0f ? std::min(1.0f, hopElapsed_ / hopSeconds) : 1.0f;
        x_ = hopFrom_ + (hopTo_ - hopFrom_) * f;
        if (f >= 1.0f) hopElapsed_ = -1.0f;
        // The arc 4f(1 - f) is zero at both ends and one at f = 0.5, where the bunny is hopHeight
        // above the snow.
        Place(SurfaceY(x_) + hopHeight * 4.0f * f * (1.0f - f));
        return;
    }
    if (!Active()) return;
    x_ = std::max(lowestX, x_ - SlideSpeedAt(x_) * dt);
    Place(SurfaceY(x_));
}

void BunnySled::Place(float y) {
    const glm::vec3 at = transform().position();
    transform().SetPosition({x_, y, at.z});
    transform().SetRotation(glm::angleAxis(std::atan(Steepness(x_)), glm::vec3(0.0f, 0.0f, 1.0f)));
}

}  // namespace Fizzmoor::BunnySlope
