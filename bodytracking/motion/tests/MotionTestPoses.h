#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "bodytracking/records/PoseDetection.h"

namespace Lumo::testing {

// A standing figure in process-frame pixels with every node detected, chest at `chest`, scaled by
// `pixelsPerInch` (the value stored on the pose).
std::shared_ptr<Pose> StandingPose(glm::vec2 chest, double pixelsPerInch);

// A detection of one frame holding `slots` (null entries are empty slots), stamped `frameTime`.
std::shared_ptr<PoseDetection> DetectionOf(std::vector<std::shared_ptr<Pose>> slots, double frameTime,
                                           glm::vec2 frameSize = {256, 144});

// A bundled recording of assets/poses by file name.
std::string BundledPosesPath(const std::string& fileName);

}  // namespace Lumo::testing
