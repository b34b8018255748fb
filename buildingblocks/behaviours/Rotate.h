#pragma once

#include "engine/core/Component.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace Fizzmoor::Common {

// Turns its object by `speed` Euler degrees per unit step when asked (from events of other
// components), about its own axes (Self) or the world's (World). Main thread.
class Rotate : public engine::Component {
public:
    enum class Space : int32_t { World = 0, Self = 1 };

    Space space = Space::Self;
    glm::vec3 speed{0.0f, 3.0f, 0.0f};
    // The last step factor.
    float smoothing = 0.0f;
    // The last applied rotation, Euler degrees.
    glm::vec3 currentUpdateSpeed{0.0f};

    // One unit step: turns by `speed` once.
    void ApplyRotation();
    // Only the last argument is used: the step, or the engine's smoothed frame time when it is 0.
    void ApplyRotation(float timeScale, float time, float deltatime, float smoothDeltatime);

private:
    void Turn(float step);
};

}  // namespace Fizzmoor::Common
