#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody2D;
}

namespace Fizzmoor::Common {

// The chicken grows heavier: each GainWeight adds `massInc` to its body's mass.
class WeightGain : public engine::Component {
public:
    engine::Ref<engine::Rigidbody2D> rigidbody2D;
    float massInc = 0.03f;

    void GainWeight();
};

}  // namespace Fizzmoor::Common
