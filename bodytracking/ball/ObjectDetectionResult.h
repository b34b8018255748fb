/*
 * Carries the objects found by one detection pass to flow tracking.
 */
#pragma once

#include <vector>

#include "bodytracking/ball/ObjectDetection.h"

namespace Lumo {

struct ObjectDetectionResult {
    std::vector<ObjectDetection> detections;
};

}  // namespace Lumo
