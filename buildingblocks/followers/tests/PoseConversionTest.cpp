/*
 * Fixes the numbers behind the step from camera pixels to world positions, and the rules for which
 * nodes belong to which agent. The first two tests cover the mapping, once from a bare picture
 * height and once from a rectangle with its own size, scale and position. The last two cover the
 * side test for one node and the validation of a player slot, which applies the side rule to a
 * list of nodes. Apart from one empty frame, frames are 640 x 480, so the middle column is x =
 * 320.
 */
#include "buildingblocks/followers/CoordinateConverter.h"
#include "buildingblocks/followers/PointExtension.h"
#include "buildingblocks/followers/PoseDetectionExtensions.h"
#include "buildingblocks/followers/PoseNodeExtensions.h"
#include "buildingblocks/followers/tests/PoseFixtures.h"

#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

using testing::MakeDetection;
using testing::MakePose;

TEST(PoseConversionTest, PixelsMapToWorldWithTheFrameBottomCentreAtTheOrigin) {
    // A 640 x 480 frame shown 10.8 units high: 0.0225 units per pixel on both axes, not mirrored.
    struct Case {
        const char* name;
        cv::Point2d pixel;
        glm::vec2 world;
    };
    // x is measured from the middle column and y up from the bottom row: pixel (480, 360) gives
    // (480 - 320) * 0.0225 = 3.6 and (480 - 360) * 0.0225 = 2.7. Pixels outside the frame are not
    // clamped, so row 528 gives -1.08.
    const Case cases[] = {
        {"top left corner", {0, 0}, {-7.2f, 10.8f}},
        {"top right corner", {640, 0}, {7.2f, 10.8f}},
        {"centre", {320, 240}, {0.0f, 5.4f}},
        {"centre line, top", {320, 0}, {0.0f, 10.8f}},
        {"centre line, low", {320, 470}, {0.0f, 0.225f}},
        {"left half is player one's side", {160, 120}, {-3.6f, 8.1f}},
        {"right half", {480, 360}, {3.6f, 2.7f}},
        {"bottom row keeps its x", {640, 480}, {7.2f, 0.0f}},
        {"below the frame", {0, 528}, {-7.2f, -1.08f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 world = PointExtension::ConvertPoseNodePointToWorldSpace(c.pixel, {640, 480}, 10.8);
        EXPECT_NEAR(world.x, c.world.x, 1e-4f);
        EXPECT_NEAR(world.y, c.world.y, 1e-4f);
        EXPECT_EQ(world.z, 0.0f);
    }
    // A zero frame size would mean dividing by zero, so the conversion must answer with the origin
    // rather than infinities or NaN.
    const glm::vec3 empty = PointExtension::ConvertPoseNodePointToWorldSpace({5, 5}, {0, 0}, 10.8);
    EXPECT_EQ(empty, glm::vec3(0.0f)) << "no frame, no position";
}

TEST(PoseConversionTest, RectangleConversionsUseTheTransformsSizeScaleAndPosition) {
    engine::testing::TestEngine test;
    engine::ui::RectTransform* rect = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& picture = scene.CreateGameObject("picture");
        rect = &engine::ui::RectTransform::Of(picture);
        rect->SetSizeDelta({19.2f, 10.8f});
        picture.transform().SetLocalScale({2.0f, 0.5f, 1.0f});
        picture.transform().SetPosition({1.0f, 5.4f, 0.0f});
    });
    const glm::vec2 frame(640, 480);
    // These are lengths, so the transform's position plays no part: 64 pixels are a tenth of the
    // width, 1.92 units, doubled by the x scale to 3.84. In height, 48 pixels are 1.08 units,
    // halved by the y scale to 0.54.
    EXPECT_NEAR(CoordinateConverter::XScaleToWorldSpaceScale(*rect, 64, frame), 19.2f * 64 * 2 / 640, 1e-4f);
    EXPECT_NEAR(CoordinateConverter::YScaleToWorldSpaceScale(*rect, 48, frame), 10.8f * 48 * 0.5f / 480, 1e-4f);
    EXPECT_NEAR(CoordinateConverter::YPositionToWorldSpace(*rect, 48, frame), 10.8f * 48 / 480, 1e-4f) << "no scale";

    const glm::vec3 centre = CoordinateConverter::RectSpaceToWorldSpace(*rect, {320, 240}, frame);
    EXPECT_NEAR(centre.x, 1.0f, 1e-4f) << "the frame centre lands on the transform";
    EXPECT_NEAR(centre.y, 5.4f, 1e-4f);
    const glm::vec3 corner = CoordinateConverter::RectSpaceToWorldSpace(*rect, {0, 0}, frame);
    // Half the scaled picture is 19.2 wide and 2.7 high, so the corner lies at x = 1 - 19.2 =
    // -18.2 and y = 5.4 + 2.7 = 8.1.
    EXPECT_NEAR(corner.x, 1.0f - 0.5f * 19.2f * 2.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 5.4f + 0.5f * 10.8f * 0.5f, 1e-4f) << "y flipped: the top row is highest";
    EXPECT_EQ(corner.z, 0.0f);
}

TEST(PoseConversionTest, NodesCountOnTheirPlayersHalfAndTheMiddleCountsForBoth) {
    struct Case {
        int x;
        bool detected;
        bool playerOne;
        bool playerTwo;
    };
    // 320 / 640 is exactly 0.5 and passes both comparisons; one pixel further right already
    // belongs to the other side alone.
    const Case cases[] = {
        {100, true, true, false},
        {320, true, true, true},
        {321, true, false, true},
        {600, true, false, true},
        {100, false, false, false},
    };
    for (const Case& c : cases) {
        Lumo::PoseNode node;
        node.x = c.x;
        node.y = 50;
        node.isDetected = c.detected;
        SCOPED_TRACE(c.x);
        EXPECT_EQ(PoseNodeExtensions::IsDetectedAndValidForAgent(node, Agent::PlayerOne, {640, 480}), c.playerOne);
        EXPECT_EQ(PoseNodeExtensions::IsDetectedAndValidForAgent(node, Agent::PlayerTwo, {640, 480}), c.playerTwo);
        EXPECT_EQ(PoseNodeExtensions::IsDetectedAndValidForAgent(node, Agent::Environment, {640, 480}), c.playerTwo);
    }
}

TEST(PoseConversionTest, ValidatedPoseKeepsTheListedNodesOnTheAgentsHalf) {
    auto left = MakePose({{Lumo::Pose::kLeftWristNodeIndex, {100, 200}}, {Lumo::Pose::kRightWristNodeIndex, {400, 200}}}, 12.0);
    auto right = MakePose({{Lumo::Pose::kNoseNodeIndex, {500, 100}}}, 30.0);
    auto detection = MakeDetection({640, 480}, {left, right});
    // The nose is listed though the left pose has none detected, so one node drops out for lack of
    // detection and another, the right wrist at 400 / 640 = 0.625, for its side.
    const std::vector<int> wrists{Lumo::Pose::kLeftWristNodeIndex, Lumo::Pose::kRightWristNodeIndex,
                                  Lumo::Pose::kNoseNodeIndex};

    std::shared_ptr<Lumo::PlayerPose> playerPose;
    std::map<int, std::shared_ptr<Lumo::PoseNode>> nodes{{99, nullptr}};
    PoseDetectionExtensions::GetValidatedPlayerPoseAndNode(*detection, Agent::PlayerOne, wrists, playerPose, nodes, 20.0);
    ASSERT_NE(playerPose, nullptr);
    // Pointers are compared, so the result must hold the detection's own pose object and not a
    // copy.
    EXPECT_EQ(playerPose->pose, left);
    ASSERT_EQ(nodes.size(), 1u) << "a new table: the old entry is gone, the wrist on the far half left out";
    EXPECT_EQ(nodes.begin()->first, Lumo::Pose::kLeftWristNodeIndex);

    // Both outputs still hold the first call's results, so this also shows that a refused pose
    // clears them.
    PoseDetectionExtensions::GetValidatedPlayerPoseAndNode(*detection, Agent::PlayerTwo, wrists, playerPose, nodes, 20.0);
    EXPECT_EQ(playerPose, nullptr) << "30 pixels per inch exceeds the maximum";
    EXPECT_TRUE(nodes.empty());

    PoseDetectionExtensions::GetValidatedPlayerPoseAndNode(*detection, Agent::Environment, wrists, playerPose, nodes);
    EXPECT_EQ(playerPose, nullptr);
    EXPECT_TRUE(nodes.empty());

    auto onePlayer = MakeDetection({640, 480}, {left});
    PoseDetectionExtensions::GetValidatedPlayerPoseAndNode(*onePlayer, Agent::PlayerTwo, wrists, playerPose, nodes);
    EXPECT_EQ(playerPose, nullptr) << "slot past the end";
    // Here slot 1 exists but holds null, a different case from a list that ends before it.
    auto emptySlot = MakeDetection({640, 480}, {left, nullptr});
    PoseDetectionExtensions::GetValidatedPlayerPoseAndNode(*emptySlot, Agent::PlayerTwo, wrists, playerPose, nodes);
    EXPECT_EQ(playerPose, nullptr);
}

}  // namespace
}  // namespace Fizzmoor::Common
