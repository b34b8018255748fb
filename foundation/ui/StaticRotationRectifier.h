#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <glm/gtc/quaternion.hpp>

// At start, pins the target's world rotation to `targetRotation`.
class StaticRotationRectifier : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    glm::quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};

    void OnStarted() override;
};
