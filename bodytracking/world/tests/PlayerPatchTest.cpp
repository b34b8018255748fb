/*
 * Checks how weighted pose nodes add up to a knob point, and how a PlayerPatch places, turns,
 * scales and switches itself from pose detections. The fixture builds a scene with a 1280x720
 * picture and a line renderer; Step advances one frame and then fires the manager's detection
 * event with a single pose. The tests read the outcome from the patch's transform, its isOn flag
 * and the line widths. Detections use the default 256x144 frame, so one pixel is 5 units on the
 * picture and (128, 72) is its centre.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/world/PlayerPatch.h"
#include "bodytracking/world/tests/WorldTestScene.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"

namespace Lumo {
namespace {

using testing::Detection;
using testing::Figure;

const std::vector<NodeIndexWithRatio> kShoulderMiddle = {{Pose::kLeftShoulderNodeIndex, 0.5f},
                                                          {Pose::kRightShoulderNodeIndex, 0.5f}};

TEST(PlayerPatchKnobPointTest, WeightedSumOfDetectedNodes) {
    auto pose = Figure({100, 40});
    struct Case {
        std::vector<NodeIndexWithRatio> terms;
        bool found;
        cv::Point2d point;
    };
    // An empty list sums to (0, 0) and counts as found, and ratios need not add up to 1. In the
    // fourth case the wrist is at (180, 140), so x is 0.25 * 100 + 0.25 * 180 = 70 and y is 0.25 *
    // 40 + 0.25 * 140 = 45. Index 18 is one past the 18 rows Figure fills and -1 is below the
    // first; either voids the sum.
    const Case cases[] = {{{}, true, {0, 0}},
                          {kShoulderMiddle, true, {100, 40}},
                          {{{Pose::kChestNodeIndex, 2.0f}}, true, {200, 80}},
                          {{{Pose::kChestNodeIndex, 0.25f}, {Pose::kLeftWristNodeIndex, 0.25f}}, true, {70, 45}},
                          {{{Pose::kChestNodeIndex, 1.0f}, {18, 1.0f}}, false, {}},
                          {{{-1, 1.0f}}, false, {}}};
    for (const Case& c : cases) {
        const std::optional<cv::Point2d> p = PoseUtils::ComputeKnobPoint(*pose, c.terms);
        ASSERT_EQ(p.has_value(), c.found);
        if (p) EXPECT_EQ(*p, c.point);
    }
    // One undetected node voids the whole sum; the remaining shoulder is not used alone.
    pose->RightShoulder().isDetected = false;
    EXPECT_FALSE(PoseUtils::ComputeKnobPoint(*pose, kShoulderMiddle).has_value());
}

class PlayerPatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            // The manager stays on an inactive object, as the tests fire its event by hand.
            tracking.SetActive(false);
            manager = &tracking.AddComponent<CvDetectionManager>();
            engine::GameObject& picture = scene.CreateGameObject("picture");
            rect = &engine::ui::RectTransform::Of(picture);
            rect->SetSizeDelta({1280, 720});
            engine::GameObject& object = scene.CreateGameObject("patch");
            line = &object.AddComponent<engine::LineRenderer>();
            // Two different widths let the tests tell a scaled start from a scaled end.
            line->startWidth = 2;
            line->endWidth = 1;
            patch = &object.AddComponent<PlayerPatch>();
            patch->cvDetectionManager = manager;
            patch->videoFrameRect = rect;
            patch->lineRendererToScale = line;
            patch->originDefinition = kShoulderMiddle;
        });
        // Runs one frame so that the patch has started, and stored the initial line width, before
        // a test sends a pose.
        test.RunFrames(1);
    }
    void Step(std::shared_ptr<Pose> pose) {
        // Time moves before the event, so consecutive detections are 0.02 seconds apart.
        test.RunFrames(1, 0.02);
        manager->capturePoseDetection.Invoke(Detection({std::move(pose)}));
    }
    float RollDegrees() const {
        // Turns the local x axis into world space and measures its angle, which lies between -180
        // and 180 degrees.
        const glm::vec3 x = patch->transform().rotation() * glm::vec3(1, 0, 0);
        return float(std::atan2(x.y, x.x) * 180 / std::numbers::pi);
    }

    engine::testing::TestEngine test;
    CvDetectionManager* manager = nullptr;
    engine::ui::RectTransform* rect = nullptr;
    engine::LineRenderer* line = nullptr;
    PlayerPatch* patch = nullptr;
};

TEST_F(PlayerPatchTest, SitsBetweenTheShouldersAndTurnsOffWhenOneIsLost) {
    EXPECT_FALSE(patch->isOn);
    EXPECT_EQ(patch->initLineRendererStartWidth, 2);
    Step(Figure({128, 72}));
    EXPECT_TRUE(patch->isOn);
    EXPECT_NEAR(patch->transform().position().x, 0, 1e-3);
    EXPECT_NEAR(patch->transform().position().y, 0, 1e-3);
    EXPECT_NEAR(RollDegrees(), 0, 1e-3);
    auto lost = Figure({128, 72});
    lost->LeftShoulder().isDetected = false;
    // Nine lost detections cover 0.18 seconds and must not switch the patch off; after eleven, at
    // 0.22 seconds, it must be off. The state after the tenth is not asserted.
    for (int i = 0; i < 9; ++i) Step(lost);
    EXPECT_TRUE(patch->isOn);
    Step(lost);
    Step(lost);
    EXPECT_FALSE(patch->isOn);
    // No measurable scale: no patch.
    Step(Figure({128, 72}, 0));
    // At 0 pixels per inch all nodes fall on (128, 72) and still count as detected, so the origin
    // can be computed; the patch must stay off even so.
    EXPECT_FALSE(patch->isOn);
}

TEST_F(PlayerPatchTest, RotatesAndScalesWithTheShoulderLine) {
    patch->xEndDefinition = {{Pose::kLeftShoulderNodeIndex, 1.0f}};
    patch->rotateStrategy = PlayerPatch::RotateStrategy::RotateWithX;
    patch->scaleStrategy = PlayerPatch::ScaleStrategy::ScaleWithX;
    // Leaning: the left shoulder (viewer's right) 60 pixels right and 60 up of the right one.
    auto leaning = Figure({128, 72});
    // The shoulders at (158, 42) and (98, 102) still have their middle at (128, 72), so the origin
    // does not move. Pixel y grows downwards, hence the smaller y is the higher shoulder.
    leaning->LeftShoulder().x = 158;
    leaning->LeftShoulder().y = 42;
    leaning->RightShoulder().x = 98;
    leaning->RightShoulder().y = 102;
    Step(leaning);
    ASSERT_TRUE(patch->isOn);
    // The x end is 30 pixels right and 30 up of the origin: 150 units each way on the picture.
    EXPECT_NEAR(RollDegrees(), 45, 1e-3);
    const float length = std::hypot(150.0f, 150.0f);
    EXPECT_NEAR(patch->transform().localScale().x, length, 1e-2);
    EXPECT_NEAR(patch->transform().localScale().y, length, 1e-2);
    EXPECT_NEAR(patch->transform().localScale().z, 1, 1e-6);
    // Line widths are the SetUp values 2 and 1 times the patch's scale of about 212.1.
    EXPECT_NEAR(line->startWidth, 2 * length, 1e-2);
    EXPECT_NEAR(line->endWidth, length, 1e-2);
    // With the y axis instead: the y end straight below the origin turns the patch upside down.
    patch->rotateStrategy = PlayerPatch::RotateStrategy::RotateWithY;
    patch->yEndDefinition = {{Pose::kChestNodeIndex, 1.0f}};
    auto low = Figure({128, 72});
    // Figure puts the chest level with the shoulders, right on the origin; moving it 20 pixels
    // down gives the y axis a direction.
    low->Chest().y = 92;
    Step(low);
    // A half turn may come out as 180 or -180, so only its size is compared.
    EXPECT_NEAR(std::abs(RollDegrees()), 180, 1e-3);
}

TEST_F(PlayerPatchTest, ScaleStrategies) {
    struct Case {
        PlayerPatch::ScaleStrategy strategy;
        bool withEnds;
        glm::vec3 scale;
    };
    // At 5 units per pixel, 60 pixels across give 300 and 50 down give 250. Without ends the scale
    // becomes 1, a single-axis strategy uses its length for both x and y, and NoScale keeps what
    // was there.
    const Case cases[] = {{PlayerPatch::ScaleStrategy::ScaleWithXY, false, {1, 1, 1}},
                          {PlayerPatch::ScaleStrategy::ScaleWithXY, true, {300, 250, 1}},
                          {PlayerPatch::ScaleStrategy::ScaleWithY, true, {250, 250, 1}},
                          {PlayerPatch::ScaleStrategy::NoScale, true, {7, 7, 7}}};
    for (const Case& c : cases) {
        patch->scaleStrategy = c.strategy;
        // From the shoulders' middle (128, 72): the left shoulder 60 pixels right, the chest 50 below.
        patch->xEndDefinition.clear();
        // The cases share one patch, so ends set in an earlier round must not leak into this one.
        patch->yEndDefinition.clear();
        if (c.withEnds) {
            patch->xEndDefinition = {{Pose::kLeftShoulderNodeIndex, 1.0f}};
            patch->yEndDefinition = {{Pose::kChestNodeIndex, 1.0f}};
        }
        // Starting from 7 shows whether a strategy wrote the scale or left it alone.
        patch->transform().SetLocalScale({7, 7, 7});
        auto pose = Figure({128, 72});
        pose->Chest().y = 122;
        Step(pose);
        const glm::vec3 scale = patch->transform().localScale();
        EXPECT_NEAR(scale.x, c.scale.x, 1e-3) << int(c.strategy);
        EXPECT_NEAR(scale.y, c.scale.y, 1e-3) << int(c.strategy);
        EXPECT_NEAR(scale.z, c.scale.z, 1e-3) << int(c.strategy);
    }
    // A value outside the enumerators must throw; the update is called directly, without going
    // through the event.
    patch->scaleStrategy = PlayerPatch::ScaleStrategy(9);
    EXPECT_THROW(patch->UpdateOnPoseDetection(*Detection({Figure({128, 72})})), std::out_of_range);
}

}  // namespace
}  // namespace Lumo
