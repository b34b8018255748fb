/*
 * Builds the pose data that the world tests feed in. Figure places the nodes around a chest
 * position and marks them all detected, and Detection wraps such poses into one frame's result,
 * with the slot number as player index.
 */
#include "bodytracking/world/tests/WorldTestScene.h"

namespace Lumo::testing {

std::shared_ptr<Pose> Figure(glm::vec2 chest, double pixelsPerInch) {
    static const float offsets[Pose::nodeNumber][2] = {
        {0, -8},  {0, 0},   {-6, 0}, {-7, 5}, {-8, 10}, {6, 0}, {7, 5}, {8, 10}, {-4, 6},
        {-4, 8},  {-4, 10}, {4, 6},  {4, 8},  {4, 10},  {-1, -9}, {1, -9}, {-3, -8}, {3, -8}};
    auto pose = std::make_shared<Pose>();
    for (int i = 0; i < Pose::nodeNumber; ++i) {
        PoseNode& node = *pose->nodes[size_t(i)];
        // Rows follow node index order; with the chest at x 128, row 5 gives 128 + 6 * 10 = 188.
        // Fractions are cut off.
        node.x = int(chest.x + offsets[i][0] * float(pixelsPerInch));
        node.y = int(chest.y + offsets[i][1] * float(pixelsPerInch));
        node.isDetected = true;
        node.confidence = 0.9f;
    }
    pose->pixelsPerInch = pixelsPerInch;
    return pose;
}

std::shared_ptr<PoseDetection> Detection(std::vector<std::shared_ptr<Pose>> slots, glm::vec2 frameSize) {
    auto detection = std::make_shared<PoseDetection>();
    detection->frameSize = frameSize;
    // Creates the list even when there are no slots; a null pose keeps its place as a null entry.
    detection->playerPoseByPlayerIndex.emplace();
    for (size_t i = 0; i < slots.size(); ++i)
        detection->playerPoseByPlayerIndex->push_back(slots[i] ? std::make_shared<PlayerPose>(slots[i], 0.0, int32_t(i)) : nullptr);
    return detection;
}

}  // namespace Lumo::testing
