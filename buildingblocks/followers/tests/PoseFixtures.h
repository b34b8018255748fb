/*
 * Builds pose data for the follower tests without a camera: MakePose fills one player's nodes, and
 * MakeDetection lines such poses up as the player slots of one frame.
 */
#pragma once

#include "bodytracking/records/PoseDetection.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Fizzmoor::Common::testing {

// Node index -> pixel; every other node is not detected.
using NodePixels = std::map<int, std::pair<int, int>>;

// Writes into the node objects that a new Pose already holds, so each index must be one of the
// pose's node indexes.
inline std::shared_ptr<Lumo::Pose> MakePose(const NodePixels& detected, double pixelsPerInch = 10.0) {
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

// One slot per entry; a null entry is an empty slot.
inline std::shared_ptr<Lumo::PoseDetection> MakeDetection(glm::vec2 frameSize,
                                                          const std::vector<std::shared_ptr<Lumo::Pose>>& slots) {
    auto detection = std::make_shared<Lumo::PoseDetection>();
    detection->frameSize = frameSize;
    std::vector<std::shared_ptr<Lumo::PlayerPose>> players;
    // An empty slot still takes its place in the list, so {nullptr, pose} puts the pose in slot 1.
    for (size_t i = 0; i < slots.size(); ++i) {
        players.push_back(slots[i] ? std::make_shared<Lumo::PlayerPose>(slots[i], 0.0, static_cast<int32_t>(i)) : nullptr);
    }
    detection->playerPoseByPlayerIndex = std::move(players);
    return detection;
}

}  // namespace Fizzmoor::Common::testing
