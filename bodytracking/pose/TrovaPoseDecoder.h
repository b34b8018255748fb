#pragma once

#include <opencv2/core/mat.hpp>

#include "bodytracking/pose/MapUpscaler.h"
#include "bodytracking/records/PoseDetection.h"

namespace Lumo {

// Bottom-up decoder of the pose network's node heat maps and part-affinity fields. One per
// runner; not reentrant (the upscaled maps are reused across calls).
class TrovaPoseDecoder {
public:
    // The maps upscaled to the process size. Only the pixels the decoder reads are computed
    // (the peak-search windows and the limb samples); the rest hold stale values.
    cv::Mat reusableResizeNodeMapsMat;
    cv::Mat reusableResizePafMapsMat;

    // Maps: CV_32F, H x W, nodes with at least 18 channels and fields with at least 34
    // (std::invalid_argument otherwise). Output in pixels of targetImageSize. Empty or flat maps
    // give no persons and 18 empty node lists.
    PoseResult DecodePose(const cv::Mat& nodeMapsMat, const cv::Mat& pafMapsMat, cv::Size2d targetImageSize);

private:
    MapUpscaler nodeUpscaler_;
    MapUpscaler pafUpscaler_;
};

}  // namespace Lumo
