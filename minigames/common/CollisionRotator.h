#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// Turns the chicken towards what touched it: on a 2D contact the target's horizontal scale is
// positive when the other object is level with or right of this one, else negative.
class CollisionRotator : public engine::Component {
public:
    engine::Ref<engine::GameObject> targetTransform;

    void OnContactBegan2D(const engine::Collision2D& collision) override;
};

}  // namespace Fizzmoor::Common
