#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
}

namespace Fizzmoor::Common {

// The flying saucer that carries a cat in the cat-stacking game; DropCat plays its drop animation.
class UfoBehaviour : public engine::Component {
public:
    static constexpr const char* kDropTrigger = "Drop";

    engine::Ref<engine::Animator> animator;

    void DropCat();
};

}  // namespace Fizzmoor::Common
