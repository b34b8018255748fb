/*
 * Checks how a pose is fitted into a rectangle and drawn as coloured line segments. SetPose takes
 * confidences and positions, scales the offsets from the chest until the tightest node fits, and
 * writes two local points and two colours to each bone. The fixture starts with all nodes on the
 * chest at full confidence, so a test changes just the nodes it is about.
 */
#include "buildingblocks/posecompare/PoseVisualizer.h"

#include "engine/render/LineRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// A visualizer on a 4 x 6 rectangle (w2 2, h2 3, chest drawn at (0, 1)) with its 17 bones.
class PoseVisualizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("visualizer");
            engine::ui::RectTransform::Of(object).SetSizeDelta({4.0f, 6.0f});
            visualizer = &object.AddComponent<PoseVisualizer>();
            // Collecting the addresses lets one loop create and connect the bones. Eighteen nodes
            // joined as a tree need 17 of them.
            engine::Ref<engine::LineRenderer>* fields[] = {
                &visualizer->chestToNose,          &visualizer->noseToLeftEye,
                &visualizer->noseToRightEye,       &visualizer->leftEyeToLeftEar,
                &visualizer->rightEyeToRightEar,   &visualizer->chestToLeftShoulder,
                &visualizer->leftShoulderToLeftElbow, &visualizer->leftElbowToLeftWrist,
                &visualizer->chestToRightShoulder, &visualizer->rightShoulderToRightElbow,
                &visualizer->rightElbowToRightWrist, &visualizer->chestToLeftHip,
                &visualizer->leftHipToLeftKnee,    &visualizer->leftKneeToLeftAnkle,
                &visualizer->chestToRightHip,      &visualizer->rightHipToRightKnee,
                &visualizer->rightKneeToRightAnkle};
            for (engine::Ref<engine::LineRenderer>* field : fields) {
                engine::GameObject& bone = scene.CreateGameObject("bone");
                // The bones hang below the visualizer and draw in local space, so their points are
                // measured from its rectangle.
                bone.transform().SetParent(&object.transform());
                *field = &bone.AddComponent<engine::LineRenderer>();
            }
        });
        confidences.fill(1.0f);
        positions.fill({10.0f, 10.0f});
    }

    engine::testing::TestEngine test;
    PoseVisualizer* visualizer = nullptr;
    std::array<float, 18> confidences{};
    std::array<glm::vec2, 18> positions{};
};

// Zero offsets set no limit on the scale and must not be divided by, so the starting value of 6
// survives and both ends of a bone fall on the drawn chest.
TEST_F(PoseVisualizerTest, ANodeOnTheChestKeepsTheStartingScaleAndDrawsPoints) {
    visualizer->SetPose(confidences, positions);
    for (engine::LineRenderer* bone : visualizer->Bones()) {
        ASSERT_EQ(bone->positionCount(), 2);
        EXPECT_EQ(bone->positions[0], glm::vec3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(bone->positions[1], glm::vec3(0.0f, 1.0f, 0.0f));
        EXPECT_FALSE(bone->useWorldSpace);
    }
    EXPECT_TRUE(test.log().Contains("Setting pose with scale = 6 and offset (0.00, 1.00)"));
}

TEST_F(PoseVisualizerTest, TheLimitingNodeEndsAtNinetyPercentOfTheHalfExtent) {
    positions[7] = {30.0f, 10.0f};   // left wrist 20 to the right: 0.9 x 2 / 20 = 0.09
    positions[10] = {10.0f, 20.0f};  // right ankle 10 below (y up here): (0.9 x 3 - 1) / 10 = 0.17
    // The smaller limit, 0.09, applies to both axes, which keeps the figure's proportions. The
    // wrist ends at 20 x 0.09 = 1.8, and the ankle's 10 units become 0.9 above the chest height of
    // 1.
    visualizer->SetPose(confidences, positions);
    EXPECT_NEAR(visualizer->leftElbowToLeftWrist->positions[1].x, 1.8f, 1e-5f);
    EXPECT_NEAR(visualizer->rightKneeToRightAnkle->positions[1].y, 1.0f + 0.9f, 1e-5f);

    visualizer->invertY = true;  // the ankle now points down: (-0.9 x 3 - 1) / -10 = 0.37, wrist still limits
    // The flag takes effect with the next SetPose. The scale stays 0.09, so the ankle mirrors from
    // 1.9 to 0.1 while x is unchanged.
    visualizer->SetPose(confidences, positions);
    EXPECT_NEAR(visualizer->rightKneeToRightAnkle->positions[1].y, 1.0f - 0.9f, 1e-5f);
    EXPECT_NEAR(visualizer->leftElbowToLeftWrist->positions[1].x, 1.8f, 1e-5f);
}

TEST_F(PoseVisualizerTest, BonesFadeBetweenTheirNodesColoursAndConfidences) {
    confidences[0] = 0.0f;  // nose
    // Confidence becomes the alpha of the bone's end and is held within 0 to 1, so 3 draws as
    // fully opaque.
    confidences[1] = 3.0f;  // chest, above 1
    confidences[15] = 0.25f;
    visualizer->SetPose(confidences, positions);
    engine::LineRenderer& chestToNose = *visualizer->chestToNose.get();
    EXPECT_FLOAT_EQ(chestToNose.startColor.a, 1.0f);
    EXPECT_FLOAT_EQ(chestToNose.endColor.a, 0.0f);
    EXPECT_FLOAT_EQ(chestToNose.startColor.g, 85.0f / 255.0f);
    EXPECT_FLOAT_EQ(chestToNose.endColor.b, 1.0f);
    engine::LineRenderer& noseToLeftEye = *visualizer->noseToLeftEye.get();
    // Each end takes its colour and alpha from its own node, so this bone fades from the invisible
    // nose to a quarter-opaque eye.
    EXPECT_FLOAT_EQ(noseToLeftEye.endColor.a, 0.25f);
    EXPECT_FLOAT_EQ(noseToLeftEye.endColor.r, 1.0f);
    EXPECT_FLOAT_EQ(noseToLeftEye.endColor.b, 1.0f);
    EXPECT_FLOAT_EQ(noseToLeftEye.endColor.g, 0.0f);
}

}  // namespace
}  // namespace Fizzmoor::Common
