#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <glm/vec2.hpp>

#include <array>
#include <set>

namespace engine {
class Collider2D;
}

namespace Fizzmoor::DeroRuri {

class HandCollider;

// One player's two hands: a fish earns the player one slap, whichever hand touched it and however
// often. Main thread.
class PlayerHandColliders : public engine::Component {
public:
    // (player index, position).
    engine::Event<int, glm::vec2> fishSlapAwarded;
    int playerIndex = 0;
    engine::Ref<HandCollider> leftHandCollider;
    engine::Ref<HandCollider> rightHandCollider;
    std::set<int> awardedPointsForFishSlap;

    void OnCreated() override;
    void HandleFishSlapped(int fishObjectId, glm::vec2 position);
    void UpdateColliderStates();
    // Left, right.
    std::array<engine::Collider2D*, 2> GetColliders() const;
};

}  // namespace Fizzmoor::DeroRuri
