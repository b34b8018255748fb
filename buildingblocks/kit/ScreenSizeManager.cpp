/*
 * Scales screens against the reference size by blending the width and height ratios as logarithms.
 * The forms without an argument fetch ScreenSize and pass it on.
 */
#include "buildingblocks/kit/ScreenSizeManager.h"

#include "engine/render/RenderSystem.h"

#include <cmath>

namespace Rhythm {

glm::vec2 ScreenSizeManager::ScreenSize() {
    if (engine::RenderSystem* render = engine::RenderSystem::Current()) {
        return {static_cast<float>(render->screenWidth()), static_cast<float>(render->screenHeight())};
    }
    return {referenceWidth, referenceHeight};
}

float ScreenSizeManager::GetScaleFactor(glm::vec2 screenSize) {
    // Both sizes must be positive, since zero has no finite logarithm. For 1624 x 375 the logs are
    // 1 and 0, so mixed is 1 + (0 - 1) * 0.55 = 0.45 and the scale about 1.37.
    const float logWidth = std::log2(screenSize.x / referenceWidth);
    const float logHeight = std::log2(screenSize.y / referenceHeight);
    const float mixed = logWidth + (logHeight - logWidth) * screenMatchWidthHeightRatio;
    return std::pow(2.0f, mixed);
}

float ScreenSizeManager::GetFixedCanvasHeight(glm::vec2 screenSize) {
    return screenSize.y / GetScaleFactor(screenSize);
}

float ScreenSizeManager::GetFixedCanvasWidth(glm::vec2 screenSize) {
    return screenSize.x / GetScaleFactor(screenSize);
}

float ScreenSizeManager::GetScaleFactor() { return GetScaleFactor(ScreenSize()); }
float ScreenSizeManager::GetFixedCanvasHeight() { return GetFixedCanvasHeight(ScreenSize()); }
float ScreenSizeManager::GetFixedCanvasWidth() { return GetFixedCanvasWidth(ScreenSize()); }

}  // namespace Rhythm
