/*
 * Builds the poses and detections that the motion tests feed to the detection event, and finds the
 * bundled recordings on disk.
 */
#include "bodytracking/motion/tests/MotionTestPoses.h"

#include <cstdlib>
#include <filesystem>

namespace Lumo::testing {

std::shared_ptr<Pose> StandingPose(glm::vec2 chest, double pixelsPerInch) {
    // Offsets from the chest in inches (x right, y down).
    static const float offsets[Pose::nodeNumber][2] = {
        {0, -8},  {0, 0},   {-6, 0.5}, {-7, 11}, {-7, 21}, {6, 0.5}, {7, 11}, {7, 21}, {-4, 20},
        {-4, 36}, {-4, 51}, {4, 20},   {4, 36},  {4, 51},  {-1, -10}, {1, -10}, {-4, -8}, {4, -8}};
    auto pose = std::make_shared<Pose>();
    // Row i belongs to node index i, so the table must keep the node order. Coordinates are cut to
    // whole pixels, and a scale of 0 puts every node on the chest.
    for (int i = 0; i < Pose::nodeNumber; ++i) {
        PoseNode& node = *pose->nodes[size_t(i)];
        node.x = int(chest.x + offsets[i][0] * float(pixelsPerInch));
        node.y = int(chest.y + offsets[i][1] * float(pixelsPerInch));
        node.confidence = 0.9f;
        node.isDetected = true;
    }
    pose->pixelsPerInch = pixelsPerInch;
    pose->pixelsPerInchForCore = pixelsPerInch;
    return pose;
}

std::shared_ptr<PoseDetection> DetectionOf(std::vector<std::shared_ptr<Pose>> slots, double frameTime, glm::vec2 frameSize) {
    auto detection = std::make_shared<PoseDetection>();
    detection->frameSize = frameSize;
    // Engaged even when no slot is given. Null entries stay in the list, so a slot's position is
    // its player index.
    detection->playerPoseByPlayerIndex.emplace();
    for (size_t i = 0; i < slots.size(); ++i) {
        detection->playerPoseByPlayerIndex->push_back(
            slots[i] ? std::make_shared<PlayerPose>(slots[i], frameTime, int32_t(i)) : nullptr);
    }
    return detection;
}

std::string BundledPosesPath(const std::string& fileName) {
    const char* root = std::getenv("JH_SOURCE_DIR");
    // Without JH_SOURCE_DIR the path starts at the working directory, which must then be the one
    // that holds assets.
    const std::filesystem::path base = root != nullptr ? std::filesystem::path(root) : std::filesystem::current_path();
    return (base / "assets" / "poses" / fileName).string();
}

}  // namespace Lumo::testing
