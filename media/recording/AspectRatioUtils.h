#pragma once

#include <cstdint>
#include <utility>

namespace Fizzmoor::Common {

// Picture sizes of recordings and captures from a height in lines, an aspect ratio and a rounding
// multiple.
class AspectRatioUtils {
public:
    enum class AspectRatio : int32_t { SixteenToNine = 0, FitScreenInSixteenToNine = 1, OneToOne = 2 };

    // (width, height). SixteenToNine: units x 16 / 9 rounded to `multiple`, by `units`;
    // FitScreenInSixteenToNine: the screen's shape fitted into a 16:9 box of `units` lines;
    // OneToOne: (units, units). Another value throws std::logic_error (not implemented).
    static std::pair<int32_t, int32_t> ComputeWidthAndHeight(int32_t units, AspectRatio aspectRatio, int32_t multiple);
    // The same with the screen size given (the render system's screen, else 16:9 by `units`).
    static std::pair<int32_t, int32_t> ComputeWidthAndHeight(int32_t units, AspectRatio aspectRatio, int32_t multiple,
                                                             int32_t screenWidth, int32_t screenHeight);
    // (width, height) scaled to fit (parentWidth, parentHeight), each rounded to `multiple`.
    static std::pair<int32_t, int32_t> FitInParent(int32_t width, int32_t height, int32_t parentWidth,
                                                   int32_t parentHeight, int32_t multiple);
};

}  // namespace Fizzmoor::Common
