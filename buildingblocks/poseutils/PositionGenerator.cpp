/*
 * Picks random points in a region until one is clear of the Pose layer and the avoided bounds and,
 * if asked, far from an earlier point and across the centre line. The number of trials is limited,
 * so a result always comes back.
 */
#include "buildingblocks/poseutils/PositionGenerator.h"

#include "engine/base/Random.h"
#include "engine/core/LayerMask.h"
#include "engine/physics2d/Physics2D.h"
#include "foundation/logging/Logger.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Common {

PositionGenerator::PositionGenerator(engine::Bounds maxRegionIn, engine::Bounds regionIn, glm::vec3 avoidCenterIn)
    : avoidCenter(avoidCenterIn), region(regionIn), maxRegion(maxRegionIn) {}

uint32_t PositionGenerator::poseLayerMask() { return engine::LayerMask::GetMask({"Pose"}); }

glm::vec3 PositionGenerator::RandomPointInBounds(const engine::Bounds& bounds) const {
    // Samples the overlap of both boxes, so a region reaching past maxRegion is cut off. z is 0,
    // and avoidBounds has to span it to reject a point.
    const glm::vec3 low = glm::max(maxRegion.min(), bounds.min());
    const glm::vec3 high = glm::min(maxRegion.max(), bounds.max());
    return {engine::Random::Range(low.x, high.x), engine::Random::Range(low.y, high.y), 0.0f};
}

bool PositionGenerator::IsOpposite(const glm::vec3& proposal, const glm::vec3& other) const {
    const float line = avoidCenter.x;
    const bool bothBelow = proposal.x < line && other.x < line;
    const bool bothAbove = proposal.x > line && other.x > line;
    // A point exactly on the line is on neither side and counts as opposite to any other.
    return !(bothBelow || bothAbove);
}

glm::vec3 PositionGenerator::GenerateNewTarget(float radius, const engine::Bounds& avoidBounds,
                                               std::optional<glm::vec3> awayFrom) {
    glm::vec3 point(0.0f);
    bool satisfied = false;
    int trials = 0;
    const uint32_t mask = poseLayerMask();
    while (trials < config.numGenerateTrials && !satisfied) {
        ++trials;
        point = RandomPointInBounds(region);
        // An empty mask has no layer to test, so the overlap check is skipped.
        const bool blocked = mask != 0 && engine::Physics2D::OverlapCircle({point.x, point.y}, radius, mask) != nullptr;
        if (blocked || avoidBounds.Contains(point)) continue;
        if (!awayFrom) {
            satisfied = true;
        } else {
            satisfied = IsOpposite(point, *awayFrom) && glm::distance(point, *awayFrom) > config.avoidLastDistance;
        }
    }
    Logger::Log(fmt::format("trials:{} ({:.2f}, {:.2f}, {:.2f})satisfied {}", trials, point.x, point.y, point.z,
                            satisfied ? "True" : "False"));
    // When the trials run out, this is the last point tried, although it failed a check; only the
    // log tells.
    return point;
}

}  // namespace Fizzmoor::Common
