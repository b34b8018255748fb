#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// Copies another object's world position every frame, with per-axis locks at the starting value
// and an x range. Main thread.
class TransformFollower : public engine::Component {
public:
    engine::Ref<engine::GameObject> inputTransform;
    bool lockX = false;
    bool lockY = false;
    bool lockZ = false;
    bool clampX = false;
    float minX = 0.0f;
    float maxX = 0.0f;
    // The object's world position when it was created.
    glm::vec3 startingPosition{0.0f};

    void OnCreated() override;
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
