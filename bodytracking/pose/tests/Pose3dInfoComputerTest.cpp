/*
 * Checks the depth estimates written into the z of pose nodes. Depth is kept in pixels, that is
 * metres times focal length, so the expected values carry that factor. The torso depth comes from
 * the pose's core scale, or from recent history when the pose has none, and arm depths are then
 * chained outwards from joint to joint using fixed limb lengths.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "bodytracking/pose/Pose3dInfoComputer.h"

using namespace Lumo;

namespace {

// Wraps the pose as the only player, at index 0, which is the index the computers in these tests
// are built for.
std::shared_ptr<PoseDetection> Detection(std::shared_ptr<Pose> pose, double time, glm::vec2 size = {256, 144}) {
    auto detection = std::make_shared<PoseDetection>();
    detection->frameSize = size;
    detection->playerPoseByPlayerIndex = std::vector<std::shared_ptr<PlayerPose>>{std::make_shared<PlayerPose>(pose, time, 0)};
    return detection;
}

void Pose3dInfoComputerSet(Pose& pose, int index, int x, int y) {
    pose.nodes[index]->x = x;
    pose.nodes[index]->y = y;
    pose.nodes[index]->isDetected = true;
}

}  // namespace

TEST(Pose3dInfoComputerTest, FocalLengthAndTorsoDepth) {
    // Both expected values fit the frame width times 1500/1080; 256 gives 355.56.
    EXPECT_FLOAT_EQ(Pose3dInfoComputer::EstimateFocalLength({1080, 1920}), 1500);
    const float f = Pose3dInfoComputer::EstimateFocalLength({256, 144});
    EXPECT_NEAR(f, 355.56f, 0.01f);
    // Metres are focal length times 0.0254 over pixels per inch: 355.56 * 0.0254 / 2 is about
    // 4.52. Multiplied by the focal length again, this becomes the 1605.5 expected for the chest.
    EXPECT_NEAR(Pose3dInfoComputer::DepthOfPoseInMeters(2, f), 4.52f, 0.01f);

    Pose3dInfoComputer computer(0, Pose3dInfoComputer::Algorithm::UseLengthPrior);
    auto pose = std::make_shared<Pose>();
    pose->pixelsPerInchForCore = 2;
    computer.ReceiveNewPoseDetection(*Detection(pose, 1.0));
    EXPECT_NEAR(pose->Chest().z, 1605.5f, 0.2f);
    // The shoulders were never detected, yet they receive the chest's depth; the nose is left
    // alone.
    EXPECT_FLOAT_EQ(pose->LeftShoulder().z, pose->Chest().z);
    EXPECT_FLOAT_EQ(pose->RightShoulder().z, pose->Chest().z);
    EXPECT_EQ(pose->Nose().z, 0);
}

TEST(Pose3dInfoComputerTest, HistoryCarriesTheScaleForOneSecond) {
    Pose3dInfoComputer computer(0, Pose3dInfoComputer::Algorithm::UseLengthPrior);
    auto first = std::make_shared<Pose>();
    computer.ReceiveNewPoseDetection(*Detection(first, 1.0));
    EXPECT_EQ(first->Chest().z, 0);  // empty history writes nothing

    auto measured = std::make_shared<Pose>();
    measured->pixelsPerInchForCore = 2;
    computer.ReceiveNewPoseDetection(*Detection(measured, 2.0));
    auto later = std::make_shared<Pose>();
    // Exactly one second after the measurement still counts. This pose has no scale of its own and
    // does not renew the history, so the next one, 1.01 s after the measurement, gets nothing.
    computer.ReceiveNewPoseDetection(*Detection(later, 3.0));
    EXPECT_FLOAT_EQ(later->Chest().z, measured->Chest().z);
    auto tooLate = std::make_shared<Pose>();
    computer.ReceiveNewPoseDetection(*Detection(tooLate, 3.01));
    EXPECT_EQ(tooLate->Chest().z, 0);

    // A detection without this player's pose changes nothing.
    auto other = std::make_shared<PoseDetection>();
    other->playerPoseByPlayerIndex = std::vector<std::shared_ptr<PlayerPose>>{nullptr};
    computer.ReceiveNewPoseDetection(*other);
}

TEST(Pose3dInfoComputerTest, ArmDepthFromLimbLengths) {
    const float f = 1000;
    PoseNode start;
    start.x = 500, start.y = 500, start.z = 2 * f, start.isDetected = true;  // 2 m away at the image centre
    PoseNode end;
    end.x = 500, end.y = 500, end.isDetected = true;
    // Straight along the ray: 0.3 m nearer (forward) or farther.
    EXPECT_NEAR(Pose3dInfoComputer::ComputeDepthInPixelsWithLengthPrior(start, end, {1000, 1000}, 0.3f, f, true), 1.7f * f, 0.5f);
    EXPECT_NEAR(Pose3dInfoComputer::ComputeDepthInPixelsWithLengthPrior(start, end, {1000, 1000}, 0.3f, f, false), 2.3f * f, 0.5f);
    // Farther apart in the image than 0.3 m allows: the ray's closest approach.
    end.x = 900;
    const float closest = Pose3dInfoComputer::ComputeDepthInPixelsWithLengthPrior(start, end, {1000, 1000}, 0.3f, f, true);
    const float u2 = 1 + 0.4f * 0.4f;
    EXPECT_NEAR(closest, 2.0f / u2 * f, 0.5f);
}

TEST(Pose3dInfoComputerTest, ElbowWithoutShoulderKeepsItsDepthAndFeedsTheWrist) {
    Pose3dInfoComputer computer(0, Pose3dInfoComputer::Algorithm::UseLengthPrior);
    auto pose = std::make_shared<Pose>();
    pose->pixelsPerInchForCore = 2;
    Pose3dInfoComputerSet(*pose, Pose::kRightElbowNodeIndex, 120, 80);
    Pose3dInfoComputerSet(*pose, Pose::kRightWristNodeIndex, 120, 100);
    Pose3dInfoComputerSet(*pose, Pose::kLeftShoulderNodeIndex, 140, 60);
    Pose3dInfoComputerSet(*pose, Pose::kLeftElbowNodeIndex, 142, 82);
    // The right shoulder is undetected, so there is nothing to derive this elbow from. The preset
    // depth must survive and serve as the start for the wrist, with a forearm of 9.5 inches.
    pose->RightElbow().z = 1000;
    computer.ReceiveNewPoseDetection(*Detection(pose, 1.0));
    EXPECT_FLOAT_EQ(pose->RightElbow().z, 1000);
    const float f = Pose3dInfoComputer::EstimateFocalLength({256, 144});
    EXPECT_FLOAT_EQ(pose->RightWrist().z, Pose3dInfoComputer::ComputeDepthInPixelsWithLengthPrior(
                                              pose->RightElbow(), pose->RightWrist(), {256, 144}, 9.5f * 0.0254f, f, true));
    EXPECT_NE(pose->LeftElbow().z, 0);
    EXPECT_LT(pose->LeftElbow().z, pose->LeftShoulder().z);  // forward: nearer the camera
}

TEST(Pose3dInfoComputerTest, UnknownAlgorithmIsRejected) {
    // The constructor accepts an unknown value; the rejection comes with the first detection.
    Pose3dInfoComputer computer(0, static_cast<Pose3dInfoComputer::Algorithm>(3));
    auto pose = std::make_shared<Pose>();
    EXPECT_THROW(computer.ReceiveNewPoseDetection(*Detection(pose, 1.0)), std::out_of_range);
}
