#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <glm/vec2.hpp>

namespace Fizzmoor::Common {

// Keeps its own 2D body's velocity within limits every physics step: its length at most
// maximumMagnitude, or each component within [-maximumSpeed, maximumSpeed] (zero limits stop it).
class VelocityLimiter : public engine::Component {
public:
    bool limitByMagnitude = false;
    glm::vec2 maximumSpeed{0.0f};
    float maximumMagnitude = 0.0f;

    void OnCreated() override;
    void OnPhysicsStep() override;

private:
    engine::Ref<engine::Rigidbody2D> body_;
};

}  // namespace Fizzmoor::Common
