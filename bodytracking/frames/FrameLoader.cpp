/*
 * Turns a video texture into the detectors' image. The pixels are copied into a reusable matrix,
 * cut to a centred region of the target's shape, scaled, and only then turned and flipped, so crop
 * and scale work in the picture's own unturned orientation. LoadProcessFrame rewrites the same two
 * matrices at each call, so the pointer it returned earlier shows the newest frame.
 */
#include "bodytracking/frames/FrameLoader.h"

#include "bodytracking/records/BasicUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace Lumo {

FrameLoader::FrameLoader(int32_t targetFrameWidth, int32_t targetFrameHeight, std::shared_ptr<ConfigurableInt> extraRotation,
                         bool shouldMirrorFrame, bool shouldUnSideDownFrame)
    : targetFrameWidth(targetFrameWidth),
      targetFrameHeight(targetFrameHeight),
      shouldMirrorFrame(shouldMirrorFrame),
      shouldUnSideDownFrame(shouldUnSideDownFrame),
      extraRotation(std::move(extraRotation)) {}

int FrameLoader::ExtraRotationValue() const { return extraRotation ? extraRotation->value : 0; }

const cv::Mat* FrameLoader::LoadProcessFrame(const engine::Texture* texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
    const int width = texture->width(), height = texture->height();
    if (reusableRawFrame.cols != width || reusableRawFrame.rows != height || reusableRawFrame.type() != CV_8UC4)
        reusableRawFrame = cv::Mat(height, width, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    // The engine's textures hold their rows top-down, as images do: no turn is needed.
    const std::vector<uint8_t>& pixels = texture->pixels();
    // Bounded by both sides: a texture holding fewer bytes than its size implies is not read past
    // its end, and the rest of the matrix keeps what it held.
    std::memcpy(reusableRawFrame.data, pixels.data(), std::min(pixels.size(), reusableRawFrame.total() * 4));
    return &EditProcessFrame(reusableRawFrame, outputFrame, {targetFrameWidth, targetFrameHeight}, shouldMirrorFrame,
                             shouldUnSideDownFrame, ExtraRotationValue());
}

cv::Mat& FrameLoader::EditProcessFrame(const cv::Mat& raw, cv::Mat& out, cv::Size targetSize, bool mirror,
                                       bool upsideDown, int angle) {
    // The % operator keeps the sign, so the second step is what maps -90 to 270. An angle that is
    // no multiple of 90 gets no turn.
    angle = ((angle % 360) + 360) % 360;
    const bool quarter = angle == 90 || angle == 270;
    // The size before the turn: for a 640 x 360 target at 90 degrees the picture is first scaled
    // to 360 x 640.
    const int w = quarter ? targetSize.height : targetSize.width;
    const int h = quarter ? targetSize.width : targetSize.height;
    if (w <= 0 || h <= 0 || raw.empty()) {
        // Leaves no older frame in `out` when there is nothing valid to make.
        out.release();
        return out;
    }
    const cv::Rect roi = AspectFillRoi(static_cast<double>(h) / w, raw.size());
    const cv::Mat source = (roi.x != 0 || roi.y != 0) ? raw(roi & cv::Rect(0, 0, raw.cols, raw.rows)) : raw;
    if (quarter) {
        // Resized into a scratch image so that `out` keeps the target size from frame to frame.
        static thread_local cv::Mat upright;
        cv::resize(source, upright, {w, h}, 0.0, 0.0, cv::INTER_LINEAR);
        cv::rotate(upright, out, angle == 270 ? cv::ROTATE_90_COUNTERCLOCKWISE : cv::ROTATE_90_CLOCKWISE);
    } else {
        cv::resize(source, out, {w, h}, 0.0, 0.0, cv::INTER_LINEAR);
        if (angle == 180) {
            // A half turn is a flip around both axes, combined with the requested flips.
            BasicUtils::FlipFrame(out, !mirror, !upsideDown);
            // Returning here keeps the flips from being applied a second time below.
            return out;
        }
    }
    BasicUtils::FlipFrame(out, mirror, upsideDown);
    return out;
}

cv::Size2d FrameLoader::AspectFillSize(double targetHeightWidthRatio, cv::Size2d inputSize) {
    const double r = targetHeightWidthRatio;
    // For 640 x 480 and ratio 0.5625 this is min(640, 853.3) by min(360, 480), so 640 x 360, which
    // AspectFillRoi places at y = 60. The ratio must be above zero.
    return {std::min(inputSize.width, inputSize.height / r), std::min(inputSize.width * r, inputSize.height)};
}

cv::Rect FrameLoader::AspectFillRoi(double targetHeightWidthRatio, cv::Size inputSize) {
    const cv::Size2d s = AspectFillSize(targetHeightWidthRatio, cv::Size2d(inputSize.width, inputSize.height));
    // Halves to the even neighbour (the default rounding mode).
    auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    return {round((inputSize.width - s.width) / 2), round((inputSize.height - s.height) / 2), round(s.width),
            round(s.height)};
}

}  // namespace Lumo
