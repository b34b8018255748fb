/*
 * Covers the pose data types: default state, access to nodes by name and index, geometry, cloning
 * and colour scoring. Much of it is about ownership, that is, which parts a clone copies and which
 * it shares through pointers. Pointer comparisons and writes through one copy tell the two apart.
 */
#include <cmath>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseConfig.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/base/Log.h"

using namespace Lumo;

TEST(PoseTest, NewPoseHasEighteenDistinctUndetectedNodesAndNoBoxes) {
    Pose pose;
    // A set of addresses exposes two slots sharing one node, which would make a change to one
    // joint move another.
    std::set<PoseNode*> distinct;
    for (const auto& node : pose.nodes) {
        ASSERT_TRUE(node);
        EXPECT_FALSE(node->isDetected);
        EXPECT_EQ(node->uniqueId, -1);
        distinct.insert(node.get());
    }
    EXPECT_EQ(distinct.size(), 18u);
    EXPECT_EQ(pose.ValidNodeCount(), 0);
    EXPECT_FALSE(pose.rawBox || pose.estBox || pose.extBox || pose.headBox || pose.bodyBox);
    // The hand and shoe pairs exist from the start and can be dereferenced; only their entries are
    // empty.
    EXPECT_FALSE((*pose.handBoxes)[0] || (*pose.handBoxes)[1] || (*pose.shoeBoxes)[0] || (*pose.shoeBoxes)[1]);
    EXPECT_FALSE(pose.HipCenter());
}

TEST(PoseTest, NamedAccessorsAndListsFollowTheNodeTable) {
    Pose pose;
    // Comparing addresses proves that the accessor hands out the node in the table itself, so
    // writes through it reach the pose.
    EXPECT_EQ(&pose.LeftWrist(), pose.nodes[7].get());
    EXPECT_EQ(&pose.RightEar(), pose.nodes[16].get());
    EXPECT_EQ(&pose.LeftAnkle(), pose.nodes[13].get());
    const auto elbows = pose.ElbowList();
    // Pair lists put left first and right second.
    EXPECT_EQ(elbows[0], pose.nodes[Pose::kLeftElbowNodeIndex]);
    EXPECT_EQ(elbows[1], pose.nodes[Pose::kRightElbowNodeIndex]);
    EXPECT_EQ(PoseConfig::kPoseNodeNames[17], "LeftEar");
    EXPECT_EQ(PoseConfig::kPoseNodeShortNames[9], "RKN");
}

TEST(PoseTest, HipCenterNeedsBothHipsAndIsNotRounded) {
    Pose pose;
    pose.LeftHip().x = 10, pose.LeftHip().y = 20, pose.LeftHip().isDetected = true;
    // One detected hip is not enough for a centre.
    EXPECT_FALSE(pose.HipCenter());
    pose.RightHip().x = 13, pose.RightHip().y = 20, pose.RightHip().isDetected = true;
    ASSERT_TRUE(pose.HipCenter());
    // (10 + 13) / 2 is 11.5; integer division would give 11.
    EXPECT_DOUBLE_EQ(pose.HipCenter()->x, 11.5);
    EXPECT_DOUBLE_EQ(pose.HipCenter()->y, 20);
}

TEST(PoseTest, CloneCopiesNodesSharesBoxesAndResetsFeature) {
    Pose source;
    source.Chest().x = 5;
    source.Chest().z = 250;
    source.Chest().isDetected = true;
    source.pixelsPerInch = 3;
    source.rawBox = std::make_shared<cv::Rect2d>(1, 2, 3, 4);
    // A value other than the default 0, so that the last check can tell a fresh feature from a
    // copied one.
    source.visualFeature->data[0] = 200;

    auto clone = source.Clone();
    EXPECT_FLOAT_EQ(clone->Chest().z, 250);
    EXPECT_DOUBLE_EQ(clone->pixelsPerInch, 3);
    // Nodes are separate objects, so moving the clone's chest leaves the source at 5.
    clone->Chest().x = 99;
    EXPECT_EQ(source.Chest().x, 5);
    // The box is one object behind two pointers: widening it through the clone also widens the
    // source's. Code that needs its own box has to assign a new one.
    clone->rawBox->width = 40;
    EXPECT_DOUBLE_EQ(source.rawBox->width, 40);
    EXPECT_EQ(clone->handBoxes, source.handBoxes);
    EXPECT_EQ(clone->visualFeature->data[0], 0);
}

TEST(PoseNodeTest, TransformTruncatesAndOffsetAdds) {
    PoseNode node;
    node.x = 3, node.y = 4;
    // For (3, 4) this gives x = 1.5 * 3 - 10 = -5.5 and y = 4 + 0.7 = 4.7, one negative and one
    // positive case for the truncation.
    cv::Mat affine = (cv::Mat_<double>(2, 3) << 1.5, 0, -10, 0, 1, 0.7);
    node.ApplyTransform(affine);
    EXPECT_EQ(node.x, -5);  // -5.5 toward zero
    EXPECT_EQ(node.y, 4);
    node.ApplyOffset(2, -3);
    EXPECT_EQ(node.x, -3);
    EXPECT_EQ(node.y, 1);
    MetricScalePoseNode metric;
    metric.x = 1;
    metric.ApplyTransform(affine);
    // The float node keeps the fraction: 1.5 * 1 - 10 = -8.5.
    EXPECT_FLOAT_EQ(metric.x, -8.5f);
}

TEST(PoseDetectionTest, GetPlayerPoseAndCounts) {
    PoseDetection detection;
    // Until the player list is set, the count is 0 and a lookup gives null.
    EXPECT_EQ(detection.NumOfPlayers(), 0);
    EXPECT_EQ(detection.GetPlayerPose(0), nullptr);
    detection.playerPoseByPlayerIndex = std::vector<std::shared_ptr<PlayerPose>>{
        std::make_shared<PlayerPose>(std::make_shared<Pose>(), 1.5, 0), nullptr};
    // The count is the number of slots, so an empty slot counts too and callers still have to
    // check each pose for null.
    EXPECT_EQ(detection.NumOfPlayers(), 2);
    EXPECT_NE(detection.GetPlayerPose(0), nullptr);
    EXPECT_EQ(detection.GetPlayerPose(1), nullptr);
    // An index past the end means no such player and gives null, while a negative one throws.
    EXPECT_EQ(detection.GetPlayerPose(2), nullptr);
    EXPECT_THROW(detection.GetPlayerPose(-1), std::out_of_range);
}

TEST(PoseDetectionTest, CloneDeepCopiesPosesAndSharesTheFrame) {
    PoseDetection detection;
    detection.frame = std::make_shared<cv::Mat>(2, 2, CV_8UC4);
    detection.frameSize = {256, 144};
    detection.playerPoseByPlayerIndex = std::vector<std::shared_ptr<PlayerPose>>{
        std::make_shared<PlayerPose>(std::make_shared<Pose>(), 1.5, 0), nullptr};
    auto clone = detection.Clone();
    // The clone points to the same image, so drawing on it would show in both detections.
    EXPECT_EQ(clone->frame, detection.frame);
    ASSERT_EQ(clone->NumOfPlayers(), 2);
    // Empty slots survive cloning, which keeps every player at the same index.
    EXPECT_EQ(clone->GetPlayerPose(1), nullptr);
    auto player = clone->GetPlayerPose(0);
    // Both levels are new objects, the player entry and the pose inside it.
    EXPECT_NE(player, detection.GetPlayerPose(0));
    EXPECT_NE(player->pose, detection.GetPlayerPose(0)->pose);
    EXPECT_DOUBLE_EQ(player->frameTime, 1.5);
}

TEST(PoseVisualFeatureTest, DistanceScoreOfItselfAndOfDifferentLength) {
    PoseVisualFeature a;
    const double sigma = 6;
    // Each of the 13 triples matches itself with 1, so the exponent is 0.5 * 13 * 13 = 84.5 over
    // sigma squared. Even a perfect match therefore stays below 1.
    EXPECT_NEAR(a.ComputeDistanceScore(a, sigma), 1 - std::exp(-84.5 / (sigma * sigma)), 1e-9);
    PoseVisualFeature b;
    // Three values against the default 39 force the length mismatch.
    b.data.resize(3);
    std::vector<std::string> errors;
    const int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view m) {
        // Filtering by level keeps unrelated messages out of the count below.
        if (level == engine::LogLevel::Error) errors.emplace_back(m);
    });
    EXPECT_DOUBLE_EQ(a.ComputeDistanceScore(b, sigma), 2147483647.0);
    engine::Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Feature length is unexpectedly different.");
}

TEST(PoseVisualFeatureTest, ColourSimilarityFallsWithDistance) {
    EXPECT_DOUBLE_EQ(PoseVisualFeature::ColorSimilarityScore({1, 2, 3}, {1, 2, 3}, 50), 1.0);
    // The colours are 50 apart (30, 40, 50 triangle), exactly one sigma, which gives exp(-0.5).
    EXPECT_NEAR(PoseVisualFeature::ColorSimilarityScore({0, 0, 0}, {30, 40, 0}, 50), std::exp(-0.5), 1e-9);
}
