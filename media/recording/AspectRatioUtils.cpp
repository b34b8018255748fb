/*
 * Computes picture sizes in whole pixels from a height in lines, an aspect ratio and a rounding
 * multiple. The shorter overload finds a screen size and passes it to the longer one, which picks
 * the formula; the fit to the screen's shape goes on to FitInParent.
 */
#include "media/recording/AspectRatioUtils.h"

#include "engine/render/RenderSystem.h"
#include "foundation/util/MathUtils.h"

#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

std::pair<int32_t, int32_t> AspectRatioUtils::ComputeWidthAndHeight(int32_t units, AspectRatio aspectRatio,
                                                                    int32_t multiple) {
    int32_t screenWidth = units * 16 / 9;
    int32_t screenHeight = units;
    if (engine::RenderSystem* render = engine::RenderSystem::Current()) {
        screenWidth = render->screenWidth();
        screenHeight = render->screenHeight();
    }
    return ComputeWidthAndHeight(units, aspectRatio, multiple, screenWidth, screenHeight);
}

std::pair<int32_t, int32_t> AspectRatioUtils::ComputeWidthAndHeight(int32_t units, AspectRatio aspectRatio,
                                                                    int32_t multiple, int32_t screenWidth,
                                                                    int32_t screenHeight) {
    switch (aspectRatio) {
        case AspectRatio::SixteenToNine:
            // Only the width is rounded to the multiple; the height is returned as given. The
            // float division keeps the fraction for the rounding, so 240 lines enter it as about
            // 426.67.
            return {Utils::MathUtils::RoundToMultiple(static_cast<float>(units) * 16.0f / 9.0f, multiple), units};
        case AspectRatio::FitScreenInSixteenToNine:
            return FitInParent(screenWidth, screenHeight, units * 16 / 9, units, multiple);
        case AspectRatio::OneToOne:
            return {units, units};
    }
    throw std::logic_error("AspectRatioUtils: aspect ratio " + std::to_string(static_cast<int32_t>(aspectRatio)) +
                           " is not implemented");
}

std::pair<int32_t, int32_t> AspectRatioUtils::FitInParent(int32_t width, int32_t height, int32_t parentWidth,
                                                          int32_t parentHeight, int32_t multiple) {
    const float widthScale = static_cast<float>(parentWidth) / static_cast<float>(width);
    const float heightScale = static_cast<float>(parentHeight) / static_cast<float>(height);
    float w = static_cast<float>(parentWidth);
    float h = static_cast<float>(parentHeight);
    // The smaller scale decides, so the picture touches the parent on one axis and shrinks on the
    // other. A 2000 x 1000 screen in 1280 x 720 has scales 0.64 and 0.72, giving 1280 x 640 before
    // rounding; 1024 x 768 gives 960 x 720. Equal scales keep the full parent size.
    if (heightScale < widthScale) {
        w = heightScale * static_cast<float>(width);
    } else if (widthScale < heightScale) {
        h = widthScale * static_cast<float>(height);
    }
    return {Utils::MathUtils::RoundToMultiple(w, multiple), Utils::MathUtils::RoundToMultiple(h, multiple)};
}

}  // namespace Fizzmoor::Common
