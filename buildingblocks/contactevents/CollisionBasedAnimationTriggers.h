#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Fizzmoor::Common {

// Sets the trigger "onHit" on its animators when a 2D contact begins, and when a 2D overlap
// begins if listenToTriggers.
class CollisionBasedAnimationTriggers : public engine::Component {
public:
    static constexpr const char* kOnHit = "onHit";

    std::vector<engine::Ref<engine::Animator>> animators;
    bool listenToTriggers = false;

    void OnContactBegan2D(const engine::Collision2D& collision) override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;

private:
    void Hit();
};

}  // namespace Fizzmoor::Common
