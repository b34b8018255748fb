#pragma once

#include <optional>

#include <opencv2/core/types.hpp>

#include "bodytracking/ball/ObjectFlow.h"

namespace Lumo {

struct BallDetectionEngineResult {
    // The flow with the most items.
    std::optional<ObjectFlow> majorBallFlow;
    double frameTime = 0;
    cv::Size referenceFrameSize;
};

}  // namespace Lumo
