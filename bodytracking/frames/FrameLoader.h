#pragma once

#include "bodytracking/records/ConfigurableBool.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace Lumo {

// Makes the process frame of a video picture: crops it to the target's aspect ratio (centred),
// resizes it, then rotates and flips it. Main thread.
class FrameLoader {
public:
    int32_t targetFrameWidth;
    int32_t targetFrameHeight;
    bool shouldMirrorFrame;
    bool shouldUnSideDownFrame;
    // Degrees; may be missing.
    std::shared_ptr<ConfigurableInt> extraRotation;
    // The picture, video-sized, re-made only when the size changes (opaque black when made).
    cv::Mat reusableRawFrame;
    // The process frame: one image reused for every frame.
    cv::Mat outputFrame;

    FrameLoader(int32_t targetFrameWidth, int32_t targetFrameHeight, std::shared_ptr<ConfigurableInt> extraRotation,
                bool shouldMirrorFrame, bool shouldUnSideDownFrame);

    // Null without a texture (or with an empty one); otherwise &outputFrame.
    const cv::Mat* LoadProcessFrame(const engine::Texture* texture);

    // angle in degrees, any integer; returns `out`.
    static cv::Mat& EditProcessFrame(const cv::Mat& raw, cv::Mat& out, cv::Size targetSize, bool mirror,
                                     bool upsideDown, int angle);
    // r = target height / target width: the largest size of ratio r inside inputSize.
    static cv::Size2d AspectFillSize(double targetHeightWidthRatio, cv::Size2d inputSize);
    // The centred crop of ratio r (each field rounded half to even).
    static cv::Rect AspectFillRoi(double targetHeightWidthRatio, cv::Size inputSize);
    int ExtraRotationValue() const;
};

}  // namespace Lumo
