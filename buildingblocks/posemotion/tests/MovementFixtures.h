#pragma once

#include "bodytracking/records/PoseDetection.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Fizzmoor::Common::testing {

// Node index -> pixel; every other node is undetected.
using NodePixels = std::map<int, std::pair<int, int>>;

inline std::shared_ptr<Lumo::Pose> PoseWith(const NodePixels& detected, double pixelsPerInch) {
    auto pose = std::make_shared<Lumo::Pose>();
    pose->pixelsPerInch = pixelsPerInch;
    for (const auto& [index, pixel] : detected) {
        Lumo::PoseNode& node = *pose->nodes[static_cast<size_t>(index)];
        node.x = pixel.first;
        node.y = pixel.second;
        node.confidence = 1.0f;
        node.isDetected = true;
    }
    return pose;
}

// A detection whose slot `slot` holds `pose` at `frameTime`; the other slot (of two) is empty.
inline Lumo::PoseDetection DetectionWith(std::shared_ptr<Lumo::Pose> pose, double frameTime, int slot = 0,
                                         glm::vec2 frameSize = {640.0f, 480.0f}) {
    Lumo::PoseDetection detection;
    detection.frameSize = frameSize;
    std::vector<std::shared_ptr<Lumo::PlayerPose>> players(2);
    if (pose) players[static_cast<size_t>(slot)] = std::make_shared<Lumo::PlayerPose>(std::move(pose), frameTime, slot);
    detection.playerPoseByPlayerIndex = std::move(players);
    return detection;
}

}  // namespace Fizzmoor::Common::testing
