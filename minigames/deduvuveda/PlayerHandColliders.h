/*
 * Groups a player's picks so that the game rule can activate them together.
 */
#pragma once

#include "buildingblocks/colliders/PlayerHandColliderWithVelocity.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Fizzmoor::RezOzovida {

// One player's hand colliders.
struct PlayerHandColliders {
    // Empty references are skipped on activation.
    std::vector<engine::Ref<Fizzmoor::Common::PlayerHandColliderWithVelocity>> icePicks;
};

}  // namespace Fizzmoor::RezOzovida
