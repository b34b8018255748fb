#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace Fizzmoor::Common {

// Turns an angle about the view axis into a horizontal velocity of velocityTarget
// (-angle / speedFactor, the angle clamped first with setVelocityLimit), written every frame with
// the body's vertical velocity kept. Main thread.
class ZRotationVelocityActuator : public engine::Component {
public:
    engine::Ref<engine::Rigidbody2D> velocityTarget;
    float speedFactor = 5.0f;
    bool setVelocityLimit = false;
    float minVelocity = 0.0f;
    float maxVelocity = 0.0f;
    // The last input, after the limit.
    float velocity = 0.0f;
    float outputVelocity = 0.0f;

    // Degrees about the view axis.
    void UpdateRotation(float zRotation);

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
