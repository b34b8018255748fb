#pragma once

#include "engine/core/Bounds.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>

namespace Fizzmoor::Common {

// Draws random target positions inside a region that are free of the players' body colliders
// (physics layer "Pose"), outside a box to avoid and, when a previous position is given, on the
// other side of the centre line and more than `avoidLastDistance` from it. Up to
// `numGenerateTrials` draws; the last draw is returned even when none satisfied. Owned by the
// spawner that uses it; main thread (physics queries).
class PositionGenerator {
public:
    struct Configuration {
        int numGenerateTrials = 200;
        float avoidLastDistance = 0.5f;
    };

    PositionGenerator(engine::Bounds maxRegion, engine::Bounds region, glm::vec3 avoidCenter);

    // The mask of the layer named "Pose"; 0 while no layer has that name.
    static uint32_t poseLayerMask();

    glm::vec3 avoidCenter;
    engine::Bounds region;
    engine::Bounds maxRegion;
    Configuration config;

    // `radius`: the free circle needed around the point.
    glm::vec3 GenerateNewTarget(float radius, const engine::Bounds& avoidBounds, std::optional<glm::vec3> awayFrom);
    // Uniform in the overlap of `bounds` and maxRegion, ends included; z 0.
    glm::vec3 RandomPointInBounds(const engine::Bounds& bounds) const;
    // False only when both x lie strictly on the same side of the centre line.
    bool IsOpposite(const glm::vec3& proposal, const glm::vec3& other) const;
};

}  // namespace Fizzmoor::Common
