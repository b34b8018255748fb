#pragma once

#include "engine/core/Ref.h"
#include "minigames/archery/ZRotationActuator.h"

namespace engine {
class GameObject;
}

namespace Fizzmoor::Archery {

// The easing curves a turn could follow; the actuator turns at an even rate and does not read it.
enum class RotationInterpolation { Linear, EaseIn, EaseOut, EaseInOut };

// Each frame turns a plain object towards the last target rotation by at most
// maxAngleRotationPerUpdate degrees per second.
class ZRotationTransformRotationActuator : public ZRotationActuator {
public:
    engine::Ref<engine::GameObject> rotationTarget;
    float maxAngleRotationPerUpdate = 10.0f;
    RotationInterpolation rotationInterpolation = RotationInterpolation::Linear;

    void OnFrame() override;
};

}  // namespace Fizzmoor::Archery
