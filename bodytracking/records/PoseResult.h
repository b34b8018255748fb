#pragma once

#include <memory>
#include <vector>

#include "bodytracking/records/Pose.h"

namespace Lumo {

// Decoded output of one network run.
class PoseResult {
public:
    std::vector<std::shared_ptr<Pose>> poses;
    // One list per node type: the candidates found for it.
    std::vector<std::vector<std::shared_ptr<PoseNode>>> rawNodeLists;
};

// A person during assembly with its running confidence.
class PoseWithConfidence {
public:
    std::shared_ptr<Pose> pose;
    float confidence = 0;

    PoseWithConfidence(std::shared_ptr<Pose> pose, float confidence) : pose(std::move(pose)), confidence(confidence) {}
};

}  // namespace Lumo
