#pragma once

#include "buildingblocks/colliders/PlayerHandColliderWithVelocity.h"

namespace Fizzmoor::Common {

// Base of the hammer hands of the nail game.
class PlayerHammer : public PlayerHandColliderWithVelocity {
public:
    // Whether a touch may count as a hit now.
    virtual bool ShouldEnableTriggerEnter() = 0;
    // Reports a hit; returns how far the struck object may travel.
    virtual float SignalHitAndGetMaxTravelDistance() = 0;
};

}  // namespace Fizzmoor::Common
