#pragma once

#include "engine/core/Component.h"
#include "gameruntime/eventbus/GameStateChannel.h"

#include <memory>

namespace Fizzmoor::BunnySlope {

// One player's bunny on its sled. Its slope runs across the whole picture, from the foot at the
// left edge to the top at the right edge (the bunny score's slope, BunnyBehaviour::kSlopeLeft to
// kSlopeRight), gentle at the foot and steep near the top. A hop carries the bunny hopDistance up
// the slope in hopSeconds; on the snow it slides back down, the faster the steeper the slope under
// it. It stays between lowestX and highestX (a body length inside the picture). It moves while the
// game is active; from the end on it finishes a hop in the air and then stays where it is.
class BunnySled : public engine::Component {
public:
    float footY = 1.0f;  // world y of the slope's foot
    float rise = 3.0f;   // height of the top above the foot
    float lowestX = -9.1f;
    float highestX = 9.1f;
    float hopDistance = 1.2f;
    float hopSeconds = 0.4f;
    float hopHeight = 0.9f;
    // World x per second on a stretch as steep as the whole slope on average; the foot is a tenth
    // as steep as the top.
    float slideSpeed = 2.6f;
    std::shared_ptr<Common::GameStateChannel> states;

    // The height (world y) at world x, clamped to the ends, of a slope with that foot and rise, and
    // its steepness there (dy/dx).
    static float SurfaceY(float x, float footY, float rise);
    static float Steepness(float x, float rise);
    float SurfaceY(float x) const { return SurfaceY(x, footY, rise); }
    float Steepness(float x) const { return Steepness(x, rise); }
    // How fast the bunny slides back at world x (world x per second).
    float SlideSpeedAt(float x) const;

    // Starts a hop when the bunny is on the snow and the game is active; answers whether it did.
    bool Hop();
    bool airborne() const { return hopElapsed_ >= 0.0f; }
    // The bunny's place along the slope (world x).
    float slopeX() const { return x_; }

    void OnCreated() override;
    void OnFrame() override;

private:
    bool Active() const;
    void Place(float y);

    float x_ = 0.0f;
    float hopFrom_ = 0.0f;
    float hopTo_ = 0.0f;
    float hopElapsed_ = -1.0f;  // negative: on the snow
};

}  // namespace Fizzmoor::BunnySlope
