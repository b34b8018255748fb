/*
 * Tests three pose helpers: a component that places a target on the line through two reference
 * objects, one that compares the world heights of two objects, and a function that computes the
 * pixel rectangle around chosen body nodes. The extension node does its work during a frame, so
 * its test runs one after each change, while the relationship is worked out anew on every call.
 * The rectangle needs neither a scene nor an engine.
 */
#include "buildingblocks/poseutils/PoseExtensionNode.h"
#include "buildingblocks/poseutils/PoseHelpers.h"
#include "buildingblocks/poseutils/PoseNodeRelationship.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// The scene owns the object; the tests keep plain pointers to it, which hold only while that scene
// is loaded.
engine::GameObject& At(engine::Scene& scene, const char* name, glm::vec3 position) {
    engine::GameObject& object = scene.CreateGameObject(name);
    object.transform().SetPosition(position);
    return object;
}

TEST(PoseExtensionNodeTest, PlacesItsTargetAlongTheLineAndHidesItWithAReference) {
    engine::testing::TestEngine test;
    PoseExtensionNode* node = nullptr;
    engine::GameObject* elbow = nullptr;
    engine::GameObject* target = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        node = &scene.CreateGameObject("extension").AddComponent<PoseExtensionNode>();
        elbow = &At(scene, "elbow", {1, 1, 0});
        node->firstReference = elbow;
        node->secondReference = &At(scene, "wrist", {2, 3, 0});
        target = &At(scene, "target", {0, 0, 0});
        node->target = target;
        node->ratio = 2.0f;
    });
    test.RunFrames(1);
    // The ratio counts from the first reference: (1, 1) + 2 * ((2, 3) - (1, 1)) = (3, 5). A ratio
    // of 1 would land on the wrist itself.
    EXPECT_EQ(target->transform().position(), glm::vec3(3, 5, 0)) << "one forearm beyond the wrist";
    EXPECT_TRUE(target->activeSelf());
    // One inactive reference is enough to hide the target, and it returns in the first frame after
    // both are active.
    elbow->SetActive(false);
    test.RunFrames(1);
    EXPECT_FALSE(target->activeSelf());
    elbow->SetActive(true);
    test.RunFrames(1);
    EXPECT_TRUE(target->activeSelf());
}

TEST(PoseNodeRelationshipTest, ComparesWorldHeights) {
    engine::testing::TestEngine test;
    PoseNodeRelationship* relationship = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        relationship = &scene.CreateGameObject("relationship").AddComponent<PoseNodeRelationship>();
        relationship->poseTarget1 = &At(scene, "hand", {0, 6, 0});
        relationship->poseTarget2 = &At(scene, "head", {0, 5, 0});
    });
    // The comparison is not set yet, so this also fixes the default: target 1 must be the higher
    // one.
    EXPECT_TRUE(relationship->Satisfied());
    relationship->compare = PoseNodeRelationship::Comparison::LowerThan;
    EXPECT_FALSE(relationship->Satisfied());
    relationship->poseTarget1->transform().SetPosition({0, 4, 0});
    EXPECT_TRUE(relationship->Satisfied());
    relationship->poseTarget2 = nullptr;
    // A missing target gives false, although the same comparison held just before.
    EXPECT_FALSE(relationship->Satisfied());
}

TEST(PoseHelpersTest, TheRectangleSpansTheChestAndTheRequiredNodes) {
    Lumo::Pose pose;
    pose.Chest().x = 50;
    pose.Chest().y = 40;  // not detected: still the start
    pose.LeftWrist().x = 80;
    pose.LeftWrist().y = 20;
    pose.LeftWrist().isDetected = true;
    pose.RightAnkle().x = 30;
    pose.RightAnkle().y = 100;
    pose.RightAnkle().isDetected = true;

    const std::optional<cv::Rect2d> empty = PoseHelpers::ComputePoseRect(pose, {});
    ASSERT_TRUE(empty);
    // Without required nodes the result is an empty rectangle at the chest, not a missing one.
    EXPECT_EQ(*empty, cv::Rect2d(50, 40, 0, 0));
    const std::optional<cv::Rect2d> rect =
        PoseHelpers::ComputePoseRect(pose, {Lumo::Pose::kLeftWristNodeIndex, Lumo::Pose::kRightAnkleNodeIndex});
    ASSERT_TRUE(rect);
    // The ankle gives the left edge 30 and the bottom 100, the wrist the right edge 80 and the top
    // 20, hence 50 wide and 80 high.
    EXPECT_EQ(*rect, cv::Rect2d(30, 20, 50, 80));
    // A single required node that is undetected (the nose) or outside the pose (42) voids the
    // whole rectangle.
    EXPECT_FALSE(PoseHelpers::ComputePoseRect(pose, {Lumo::Pose::kLeftWristNodeIndex, Lumo::Pose::kNoseNodeIndex}));
    EXPECT_FALSE(PoseHelpers::ComputePoseRect(pose, {42}));
}

}  // namespace
}  // namespace Fizzmoor::Common
