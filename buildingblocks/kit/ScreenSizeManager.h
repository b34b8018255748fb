#pragma once

#include <glm/vec2.hpp>

namespace Rhythm {

// Scale of the screen against the kit's reference resolution: a weighted geometric mean of the
// width and height ratios (0.45 on width, 0.55 on height). The forms without a size read the
// running render system's screen, and the reference size when there is none. Main thread.
class ScreenSizeManager {
public:
    static constexpr float referenceWidth = 812.0f;
    static constexpr float referenceHeight = 375.0f;
    static constexpr float screenMatchWidthHeightRatio = 0.55f;

    static float GetScaleFactor();
    static float GetFixedCanvasHeight();
    static float GetFixedCanvasWidth();

    // The same for a screen of `screenSize` pixels.
    static float GetScaleFactor(glm::vec2 screenSize);
    static float GetFixedCanvasHeight(glm::vec2 screenSize);
    static float GetFixedCanvasWidth(glm::vec2 screenSize);

    static glm::vec2 ScreenSize();
};

}  // namespace Rhythm
