/*
 * Turns a body described in world units into a pose detection with one player, so that tests can
 * state heights and offsets directly. Each given coordinate becomes a whole pixel on a node marked
 * as detected with full confidence; an empty one leaves its node as a new pose has it.
 */
#pragma once

#include "bodytracking/records/PoseDetection.h"

#include <map>
#include <memory>
#include <optional>

namespace Fizzmoor::Common::testing {

// A 192 x 108 frame shown on a picture 19.2 x 10.8 centred at (0, 5.4): 10 pixels per world unit,
// world x = (px - 96) / 10, world y = (108 - py) / 10.
inline constexpr float kFrameWidth = 192.0f;
inline constexpr float kFrameHeight = 108.0f;

struct Body {
    // Also places the nose, ankles and knees, which follow the chest sideways; the hips have their
    // own x. When empty, the others are placed around 0.
    std::optional<float> chestX = 0.0f;
    float chestY = 5.0f;
    std::optional<float> noseY = 6.0f;
    std::optional<float> leftAnkleY = 1.5f;
    std::optional<float> rightAnkleY = 1.5f;
    std::optional<float> leftHipX = -0.3f;
    std::optional<float> rightHipX = 0.3f;
    std::optional<float> kneeY = 2.5f;
};

inline std::shared_ptr<Lumo::PoseDetection> Frame(const Body& body) {
    auto pose = std::make_shared<Lumo::Pose>();
    pose->pixelsPerInch = 2.0;
    auto set = [&](int index, float x, float y) {
        Lumo::PoseNode& node = *pose->nodes[static_cast<size_t>(index)];
        // Rounding to whole pixels limits positions to steps of 0.1 world units: x -0.2 becomes 94
        // and y 1.5 becomes 93.
        node.x = static_cast<int>(std::lround(x * 10.0f + 96.0f));
        node.y = static_cast<int>(std::lround(108.0f - y * 10.0f));
        node.isDetected = true;
        node.confidence = 1.0f;
    };
    const float x = body.chestX.value_or(0.0f);
    if (body.chestX) set(Lumo::Pose::kChestNodeIndex, x, body.chestY);
    if (body.noseY) set(Lumo::Pose::kNoseNodeIndex, x, *body.noseY);
    if (body.leftAnkleY) set(Lumo::Pose::kLeftAnkleNodeIndex, x - 0.2f, *body.leftAnkleY);
    if (body.rightAnkleY) set(Lumo::Pose::kRightAnkleNodeIndex, x + 0.2f, *body.rightAnkleY);
    if (body.leftHipX) set(Lumo::Pose::kLeftHipNodeIndex, *body.leftHipX, 3.5f);
    if (body.rightHipX) set(Lumo::Pose::kRightHipNodeIndex, *body.rightHipX, 3.5f);
    if (body.kneeY) {
        set(Lumo::Pose::kLeftKneeNodeIndex, x - 0.2f, *body.kneeY);
        set(Lumo::Pose::kRightKneeNodeIndex, x + 0.2f, *body.kneeY);
    }
    auto detection = std::make_shared<Lumo::PoseDetection>();
    detection->frameSize = {kFrameWidth, kFrameHeight};
    detection->playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{
        std::make_shared<Lumo::PlayerPose>(pose, 0.0, 0)};
    return detection;
}

}  // namespace Fizzmoor::Common::testing
