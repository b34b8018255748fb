/*
 * Defines named opaque colours and an ordered palette of 19 of them for telling items apart in
 * debug drawings. The palette copies the constants while static objects are being initialised, so
 * it has to stay below them in the struct; moved above, it would copy colours not yet set.
 */
#pragma once

#include <array>

#include <opencv2/core/types.hpp>

namespace Lumo {

// The debug palette: (red, green, blue, alpha 255), for RGBA debug frames.
struct Colors {
    // First in debugColorSet, so index 0 is drawn in white.
    static inline const cv::Scalar whiteColor{255, 255, 255, 255};
    // Not part of debugColorSet, and neither are grayColor, purpleColor and pinkColor, so palette
    // lookups do not return these four.
    static inline const cv::Scalar orangeColor{255, 128, 0, 255};
    static inline const cv::Scalar grayColor{128, 128, 128, 255};
    static inline const cv::Scalar yellowColor{255, 255, 0, 255};
    static inline const cv::Scalar purpleColor{128, 128, 255, 255};
    static inline const cv::Scalar pinkColor{255, 128, 128, 255};
    // Red comes first here: on a frame in OpenCV's customary BGR order this value would show as
    // red.
    static inline const cv::Scalar blueColor{0, 0, 255, 255};
    static inline const cv::Scalar redColor{255, 0, 0, 255};
    static inline const cv::Scalar greenColor{0, 255, 0, 255};
    static inline const cv::Scalar lightBlueColor{0, 255, 255, 255};
    static inline const cv::Scalar pink2Color{255, 0, 255, 255};
    // From here to green5Color, each constant has one channel at 255, one at 0 and one at 85 or
    // 170, a third or two thirds of 255. That yields twelve hues between the pure colours and
    // their mixes.
    static inline const cv::Scalar yellow2Color{255, 170, 0, 255};
    static inline const cv::Scalar pink3Color{255, 0, 170, 255};
    static inline const cv::Scalar green2Color{170, 255, 0, 255};
    static inline const cv::Scalar purple2Color{170, 0, 255, 255};
    static inline const cv::Scalar green3Color{0, 255, 170, 255};
    static inline const cv::Scalar blue2Color{0, 170, 255, 255};
    static inline const cv::Scalar blue3Color{0, 85, 255, 255};
    static inline const cv::Scalar orange2Color{255, 85, 0, 255};
    static inline const cv::Scalar red2Color{255, 0, 85, 255};
    static inline const cv::Scalar green4Color{85, 255, 0, 255};
    static inline const cv::Scalar blue4Color{85, 0, 255, 255};
    static inline const cv::Scalar green5Color{0, 255, 85, 255};

    // Per-player label colours, cycled by slot.
    static inline const std::array<cv::Scalar, 19> debugColorSet = {
        whiteColor, yellowColor, pink2Color, lightBlueColor, yellow2Color, pink3Color, green2Color,
        purple2Color, green3Color, blue2Color, blue3Color, orange2Color, red2Color, green4Color,
        blue4Color, green5Color, redColor, greenColor, blueColor};
};

}  // namespace Lumo
