#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Collider2D;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::Common {

// A boat that starts loaded with cargo: each item is drawn from `itemTemplates`, set on the deck
// at a random x and held there by a 2D spring that breaks at a force of 50 (the boat does not
// replace lost cargo).
class BoatBehaviour : public engine::Component {
public:
    static constexpr int kStartingCargo = 5;
    static constexpr float kSpringDistance = 0.005f;
    static constexpr float kSpringBreakForce = 50.0f;

    engine::Ref<engine::Rigidbody2D> rigidbody;
    // The deck area.
    engine::Ref<engine::Collider2D> collider;
    // Possible cargo; each has a 2D rigid body.
    std::vector<engine::Prefab> itemTemplates;
    std::vector<engine::Ref<engine::Rigidbody2D>> generatedObjects;

    void SpawnItemsRandomly(int count);

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
