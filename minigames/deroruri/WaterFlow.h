#pragma once

#include "engine/core/Component.h"

namespace engine {
class Rigidbody2D;
}

namespace Fizzmoor::DeroRuri {

// A current on a kinematic 2D body: every physics step the body is put ahead by speed x the step
// and moved back during the next one, so what rests on it drifts the other way (to the left for a
// positive speed). Main thread.
class WaterFlow : public engine::Component {
public:
    float speed = 1.0f;

    void OnCreated() override;
    void OnPhysicsStep() override;

private:
    engine::Rigidbody2D* body_ = nullptr;
};

}  // namespace Fizzmoor::DeroRuri
