#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <unordered_set>

namespace engine {

// Process-wide 2D physics settings behind Physics2D, read by the world at each step.
struct Physics2DSettings {
    glm::vec2 gravity{0.0f, -9.81f};
    bool queriesHitTriggers = true;
    // Bit j of collisionMasks[i]: layers i and j collide.
    std::array<uint32_t, 32> collisionMasks;
    // Ignored collider pairs: lower instance id in the high half.
    std::unordered_set<uint64_t> ignoredPairs;

    Physics2DSettings() { collisionMasks.fill(~0u); }

    static Physics2DSettings& Get();
    static uint64_t PairKey(int id1, int id2);
    bool LayersCollide(int layer1, int layer2) const;
    void ForgetCollider(int id);
};

}  // namespace engine
