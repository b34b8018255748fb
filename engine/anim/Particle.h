#pragma once

#include <glm/glm.hpp>

#include <cstdint>

namespace engine {

// One live particle, in its system's simulation space (the system's local space or the world).
struct Particle {
    glm::vec3 position{0.0f};
    // Units per second.
    glm::vec3 velocity{0.0f};
    // Seconds.
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;
    float startSize = 1.0f;
    glm::vec4 startColor{1.0f};
    // Unique within its system; stable for the particle's life.
    uint32_t randomSeed = 0;
};

}  // namespace engine
