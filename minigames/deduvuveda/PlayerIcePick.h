#pragma once

#include "buildingblocks/colliders/PlayerHandColliderWithVelocity.h"

namespace Fizzmoor::RezOzovida {

// One hand of a player as an ice pick: the hand collider with nothing of its own. Its object
// carries the CustomLabel of its player (Player1 or Player2), by which blocks know their owner.
class PlayerIcePick : public Fizzmoor::Common::PlayerHandColliderWithVelocity {};

}  // namespace Fizzmoor::RezOzovida
