#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <cstdint>

namespace Fizzmoor::Common {

// Turns a target to face the movement of its own 2D body, by at most rotationSpeed degrees per
// second about the screen axis; below minimumVelocityMagnitude it keeps its rotation.
class VelocityBasedRotator : public engine::Component {
public:
    // Which side of the target faces the movement.
    enum class ReferenceDirection : int32_t { Right = 0, Up = 1, Left = 2, Down = 3 };

    float minimumVelocityMagnitude = 0.0f;
    float rotationSpeed = 30.0f;
    ReferenceDirection referenceDirection = ReferenceDirection::Right;
    // Its own object when not set.
    engine::Ref<engine::GameObject> targetTransform;
    // The last wanted angle, degrees.
    float rotationAngle = 0.0f;

    void OnCreated() override;
    void OnFrame() override;

private:
    engine::Ref<engine::Rigidbody2D> body_;
};

}  // namespace Fizzmoor::Common
