#pragma once

#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

namespace engine {
class Collider2D;
}

namespace Fizzmoor::DeroRuri {

// What a launcher gives each fish: the head it may hit once slapped, the launcher's hands (kept,
// not used) and the launcher's player.
struct FishConfig {
    engine::Ref<engine::Collider2D> opponentHeadCollider;
    std::vector<engine::Ref<engine::Collider2D>> handColliders;
    int32_t intendedPlayerIndex = 0;
};

}  // namespace Fizzmoor::DeroRuri
