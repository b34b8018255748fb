#pragma once

#include <opencv2/core/mat.hpp>

#include "engine/core/Component.h"

namespace Lumo {

// Base of the analysers that draw on the debug frame.
class CvDetector : public engine::Component {
public:
    // frame: the RGBA debug image; main thread, inside the core detector's frame step.
    virtual void DrawOnDebugFrame(cv::Mat& frame) = 0;
};

}  // namespace Lumo
