/*
 * Works out how large a knob is in world units. A fixed world radius is returned directly, and
 * otherwise a length in inches is turned into pixels and measured on the picture's rectangle.
 */
#include "bodytracking/world/KnobPlacement.h"

#include <glm/geometric.hpp>

#include "bodytracking/world/DetectorGameWorldUtils.h"
#include "engine/base/Log.h"

namespace Lumo {

float KnobPlacement::WorldRadius(const engine::ui::RectTransform& rect, glm::vec2 pixel, glm::vec2 frameSize,
                                 double pixelsPerInch, float radiusInInches, float radiusInWorld) {
    if (radiusInWorld > 0) {
        if (radiusInInches > 0) engine::LogWarning("The player knob has both radiusInWorld and radiusInInches defined.");
        return radiusInWorld;
    }
    const glm::vec3 centre = DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace(rect, pixel, frameSize);
    // At 20 pixels per inch, 3.75 inches put the edge 75 pixels to the right of the centre.
    const glm::vec3 edge = DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace(
        rect, pixel + glm::vec2(float(pixelsPerInch) * radiusInInches, 0.0f), frameSize);
    return glm::distance(centre, edge);
}

}  // namespace Lumo
