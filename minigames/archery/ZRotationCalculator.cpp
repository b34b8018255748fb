/*
 * Finds the direction between two objects each frame, turns it into a signed angle and passes that
 * to the listeners in list order. A missing object, a line without a usable direction or a refused
 * flipped line ends the frame early, and no listener is called.
 */
#include "minigames/archery/ZRotationCalculator.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace Fizzmoor::Archery {

std::optional<float> ZRotationCalculator::AngleToReference(const glm::vec3& line, const glm::vec3& referenceLine) {
    // With the default reference (-1, 0, 0) this start direction is (1, 0), so a line of (0, 1)
    // has cross 1 and dot 0 and gives 90 degrees.
    const double fromX = -referenceLine.x;
    const double fromY = -referenceLine.y;
    const double cross = fromX * line.y - fromY * line.x;
    const double dot = fromX * line.x + fromY * line.y;
    if (!std::isfinite(cross) || !std::isfinite(dot) || (cross == 0.0 && dot == 0.0)) return std::nullopt;
    return static_cast<float>(std::atan2(cross, dot) * 180.0 / M_PI);
}

void ZRotationCalculator::OnFrame() {
    const engine::GameObject* a = pointA.get();
    const engine::GameObject* b = pointB.get();
    if (!a || !b) return;
    const glm::vec3 difference = a->transform().position() - b->transform().position();
    const float length = glm::length(difference);
    // Points on top of each other (or not placed) give no line.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    const glm::vec3 line = difference / length;
    if (ignoreFlippedPose && line.x < 0.0f) return;
    const std::optional<float> angle = AngleToReference(line, referenceLine);
    if (!angle) return;
    if (printDebug) {
        engine::LogInfo(fmt::format("Line: {0}\tangleToReference {1}", fmt::format("({:.2f}, {:.2f}, {:.2f})", line.x, line.y, line.z), *angle));
    }
    for (const auto& listener : angleListeners) {
        if (listener) listener(*angle);
    }
}

}  // namespace Fizzmoor::Archery
