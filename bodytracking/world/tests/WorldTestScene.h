#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "bodytracking/records/PoseDetection.h"

namespace Lumo::testing {

// A figure at 10 pixels per inch with every node detected; offsets from the chest in inches.
std::shared_ptr<Pose> Figure(glm::vec2 chest, double pixelsPerInch = 10);

// One detection of `slots` on a 256x144 frame (or `frameSize`).
std::shared_ptr<PoseDetection> Detection(std::vector<std::shared_ptr<Pose>> slots, glm::vec2 frameSize = {256, 144});

}  // namespace Lumo::testing
