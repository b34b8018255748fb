#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/gtc/quaternion.hpp>

#include <optional>

namespace engine {
class Animator;
}

namespace Fizzmoor::Archery {

// What the three z-rotation actuators share: the target angle they were last given (clamped to
// the limits when set) and the rotating look, "IsRotating" on the animator while the target
// angle's size is at least zRotationMinimumThreshold.
class ZRotationActuator : public engine::Component {
public:
    static constexpr const char* kIsRotating = "IsRotating";

    bool setAngleLimit = false;
    float minAngle = 0.0f;
    float maxAngle = 0.0f;
    bool attachAnimator = false;
    engine::Ref<engine::Animator> rotationAnimator;
    float zRotationMinimumThreshold = 0.0f;
    std::optional<glm::quat> targetRotation;
    std::optional<float> zRotationNeeded;
    bool isRotating = false;

    // The listener operation: the angle to turn to, in degrees about the view axis.
    void UpdateRotation(float zRotation);

protected:
    bool HasTarget() const { return targetRotation.has_value() && zRotationNeeded.has_value(); }
    void UpdateRotatingLook();
};

}  // namespace Fizzmoor::Archery
