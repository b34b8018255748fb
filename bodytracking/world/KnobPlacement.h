#pragma once

#include <glm/vec2.hpp>

namespace engine::ui {
class RectTransform;
}

namespace Lumo {

// The world radius of a knob: radiusInWorld when above 0, otherwise radiusInInches of the
// player's body at `pixel` converted to world units on the picture's rectangle.
struct KnobPlacement {
    static float WorldRadius(const engine::ui::RectTransform& rect, glm::vec2 pixel, glm::vec2 frameSize, double pixelsPerInch,
                             float radiusInInches, float radiusInWorld);
};

}  // namespace Lumo
