#pragma once

#include "engine/physics2d/RaycastHit2D.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Collider2D;

// Settings and queries of the 2D physics world. Settings are process-wide and outlive scenes.
// Queries see colliders as they are now (moved transforms included only after the next step) and
// return results ordered by distance, then by instance id. Layer masks select the colliders'
// object layers. Main thread only.
class Physics2D {
public:
    // Every layer but "Ignore Raycast".
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
    static constexpr uint32_t kAllLayers = ~0u;

    static glm::vec2 gravity();
    static void SetGravity(const glm::vec2& gravity);
    // Whether queries return triggers (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // Layer collision matrix: colliders on the two layers pass through each other.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Pair switch for two colliders; kept until switched back or one is destroyed.
    static void IgnoreCollision(Collider2D& collider1, Collider2D& collider2, bool ignore = true);
    static bool GetIgnoreCollision(const Collider2D& collider1, const Collider2D& collider2);
    // Restores gravity, the layer matrix and queriesHitTriggers to their defaults.
    static void ResetSettings();

    static Collider2D* OverlapCircle(const glm::vec2& point, float radius, uint32_t layerMask = kDefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapCircleAll(const glm::vec2& point, float radius,
                                                     uint32_t layerMask = kDefaultRaycastLayers);
    // Fills `results` with up to its size; returns how many.
    static int OverlapCircleNonAlloc(const glm::vec2& point, float radius, std::span<Collider2D*> results,
                                     uint32_t layerMask = kDefaultRaycastLayers);
    static Collider2D* OverlapPoint(const glm::vec2& point, uint32_t layerMask = kDefaultRaycastLayers);
    // Sweeps a circle from `origin` along `direction` for `distance` m; a collider already overlapping
    // the start is hit at distance 0. A distance of 0 is an overlap test at `origin`.
    static RaycastHit2D CircleCast(const glm::vec2& origin, float radius, const glm::vec2& direction, float distance,
                                   uint32_t layerMask = kDefaultRaycastLayers);
    static RaycastHit2D Raycast(const glm::vec2& origin, const glm::vec2& direction, float distance,
                                uint32_t layerMask = kDefaultRaycastLayers);
};

}  // namespace engine
