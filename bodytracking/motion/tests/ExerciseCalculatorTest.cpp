/*
 * Checks how wrist movement between successive poses turns into exercise values and calories. Two
 * tests call the calculator's static functions directly; the others load a scene in which Step
 * lets engine time pass and then raises a pose on the detection manager's event. Movement is the
 * difference between the arguments of two Figure calls. A first pose counts nothing and only
 * becomes the reference, so each scene test begins with a plain Figure().
 */
#include "bodytracking/motion/ExerciseCalculator.h"

#include <limits>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/motion/tests/MotionTestPoses.h"
#include "engine/testing/TestEngine.h"

namespace Lumo {
namespace {

using testing::DetectionOf;
using testing::StandingPose;

using Config = ExerciseCalculator::NodeExerciseComputationConfig;

constexpr double kPpi = 10;

// The wrist move is in inches and cut to whole pixels, the chest move is in pixels: {0, -1} lifts
// the wrist by 10 pixels, {120, 0} shifts the whole figure, wrist included, by 12 inches.
std::shared_ptr<Pose> Figure(glm::vec2 rightWristMove = {0, 0}, glm::vec2 chestMove = {0, 0}) {
    auto pose = StandingPose(glm::vec2(128, 40) + chestMove, kPpi);
    pose->RightWrist().x += int(rightWristMove.x * kPpi);
    pose->RightWrist().y += int(rightWristMove.y * kPpi);
    return pose;
}

TEST(ExerciseCalculatorTest, DirectionsAreWeightedByTheirFactors) {
    struct Case {
        glm::vec2 move;  // inches, y down
        float up;
        float down;
        float horizontal;
    };
    // In the last row 3 inches left and 2 up give 2 * 4 = 8 upwards, nothing downwards and 3 * 2 =
    // 6 sideways; left and right count alike.
    const Case cases[] = {{{0, -1}, 4, 0, 0}, {{0, 1}, 0, 1, 0}, {{1, 0}, 0, 0, 2}, {{-1, 0}, 0, 0, 2}, {{-3, -2}, 8, 0, 6}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ExerciseCalculator::ComputeUpExerciseValue(c.move, 4), c.up);
        EXPECT_FLOAT_EQ(ExerciseCalculator::ComputeDownExerciseValue(c.move, 1), c.down);
        EXPECT_FLOAT_EQ(ExerciseCalculator::ComputeHorizontalExerciseValue(c.move, 2), c.horizontal);
    }
}

TEST(ExerciseCalculatorTest, ImplausibleMovementsAreZero) {
    struct Case {
        const char* name;
        std::shared_ptr<Pose> prev;
        std::shared_ptr<Pose> cur;
        int32_t flipping;
        glm::vec2 expected;
    };
    // The other wrist sits 14 inches to the right of this one.
    auto lostBefore = Figure();
    lostBefore->RightWrist().isDetected = false;
    const Case cases[] = {
        {"a plain step", Figure(), Figure({3, -4}), Pose::kLeftWristNodeIndex, {3, -4}},
        {"a far jump", Figure(), Figure({41, 0}), -1, {0, 0}},
        {"a swap with the other wrist", Figure(), Figure({16, 20}), Pose::kLeftWristNodeIndex, {16, 20}},
        {"onto the other wrist's place", Figure(), Figure({17, 0}), Pose::kLeftWristNodeIndex, {0, 0}},
        {"onto it without a flipping node", Figure(), Figure({17, 0}), -1, {17, 0}},
        {"undetected before", lostBefore, Figure({1, 0}), -1, {0, 0}},
    };
    // The landing point is compared with the flipping node's earlier place, 14 inches to the
    // right: {17, 0} ends 3 inches from it and is dropped, {16, 20} ends about 20 inches away and
    // is kept. With -1 no other node is compared. The tolerance of 0.1 inch is one pixel.
    for (const Case& c : cases) {
        const glm::vec2 v = ExerciseCalculator::ComputeValidMovementVectorForPoseNodeWithFlippingNoiseHandling(
            Pose::kRightWristNodeIndex, *c.prev, *c.cur, float(kPpi), c.flipping);
        EXPECT_NEAR(v.x, c.expected.x, 0.1) << c.name;
        EXPECT_NEAR(v.y, c.expected.y, 0.1) << c.name;
    }
}

class ExerciseCalculatorSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            tracking.SetActive(false);
            manager = &tracking.AddComponent<CvDetectionManager>();
            calculator = &scene.CreateGameObject("exercise").AddComponent<ExerciseCalculator>();
            calculator->cvDetectionManager = manager;
            calculator->autoStart = true;
            calculator->exerciseValueToCaloriesConversionRate = 0.5f;
            // Each wrist names the other as its flipping node. The factors stay at their defaults,
            // which the sums below show as 4 up, 1 down and 2 sideways.
            calculator->configs = {Config{Pose::kRightWristNodeIndex, Pose::kLeftWristNodeIndex},
                                   Config{Pose::kLeftWristNodeIndex, Pose::kRightWristNodeIndex}};
        });
        test.RunFrames(1);
    }
    // `frames` fixed steps of 0.02 s later.
    void Step(std::shared_ptr<Pose> pose, int frames = 1) {
        // Time passes before the pose is raised, so `frames` sets the gap to the pose before it.
        // Every detection is stamped 0, so the gap that counts is engine time.
        test.RunFrames(frames, 0.02);
        manager->capturePoseDetectionWithoutPostProcess.Invoke(DetectionOf({std::move(pose)}, 0));
    }
    float Right() const { return calculator->GetAccumulatedNodeExerciseValueByNodeIndex().at(Pose::kRightWristNodeIndex).Total(); }

    engine::testing::TestEngine test;
    CvDetectionManager* manager = nullptr;
    ExerciseCalculator* calculator = nullptr;
};

TEST_F(ExerciseCalculatorSceneTest, MovementsAddUpIntoTotalsAndCalories) {
    Step(Figure());
    Step(Figure({0, -1}));  // up 1: 4
    Step(Figure({0, 0}));   // down 1: 1
    Step(Figure({1, 0}));   // sideways 1: 2
    EXPECT_FLOAT_EQ(Right(), 7);
    EXPECT_FLOAT_EQ(calculator->ComputeTotalExerciseValue(), 7) << "the left wrist stood still";
    EXPECT_FLOAT_EQ(calculator->GetTotalCalories(), 3.5f);
    // Holds the last step alone, not the sum.
    EXPECT_FLOAT_EQ(calculator->curNodeExerciseValueByNodeIndex.at(Pose::kRightWristNodeIndex).horizontalValue, 2);
}

TEST_F(ExerciseCalculatorSceneTest, StepsThatCannotBeMovementCountNothing) {
    Step(Figure());
    // A wrist that lands 4 inches from the other wrist's old place after 18 inches: a swap.
    Step(Figure({18, 0}));
    EXPECT_FLOAT_EQ(Right(), 0);
    // A chest jump of 12 inches voids the step for every node.
    Step(Figure({18, -5}, {120, 0}));
    EXPECT_FLOAT_EQ(calculator->ComputeTotalExerciseValue(), 0);
    // More than 0.5 s after the last pose: nothing, but it becomes the reference.
    Step(Figure({0, -5}, {120, 0}), 30);
    EXPECT_FLOAT_EQ(calculator->ComputeTotalExerciseValue(), 0);
    Step(Figure({0, -6}, {120, 0}));
    // Only the inch from -5 to -6 counts, 1 * 4: the late pose had replaced the reference.
    EXPECT_FLOAT_EQ(Right(), 4);
    // Frames without the player leave the reference as it was.
    test.RunFrames(1, 0.02);
    manager->capturePoseDetectionWithoutPostProcess.Invoke(DetectionOf({nullptr}, 0));
    Step(Figure({0, -7}, {120, 0}));
    // 4 more for the inch from -6 to -7; had the empty slot cleared the reference, the total would
    // have stayed at 4.
    EXPECT_FLOAT_EQ(Right(), 8);
}

TEST_F(ExerciseCalculatorSceneTest, ResetStopsCountingUntilStarted) {
    Step(Figure());
    Step(Figure({0, -1}));
    calculator->Reset();
    EXPECT_FLOAT_EQ(calculator->ComputeTotalExerciseValue(), 0);
    Step(Figure({0, -3}));
    EXPECT_FLOAT_EQ(calculator->ComputeTotalExerciseValue(), 0);
    calculator->StartRunning();
    Step(Figure({0, -4}));
    // 3 inches from -1 to -4 give 12. The pose at -3 came while counting was stopped and did not
    // move the reference.
    EXPECT_FLOAT_EQ(Right(), 12) << "the last pose seen before the reset is the reference";
    calculator->StopRunning();
    Step(Figure({0, -5}));
    EXPECT_FLOAT_EQ(Right(), 12);
}

TEST_F(ExerciseCalculatorSceneTest, DebugFrameShowsTheLastStepAsBars) {
    calculator->lineScalerForDebugDrawing = 10;
    Step(Figure());
    Step(Figure({0, -1}));  // up 4 for the right wrist
    cv::Mat frame(240, 320, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    calculator->DrawOnDebugFrame(frame);
    const cv::Vec4b blue(0, 0, 255, 255);
    EXPECT_EQ(frame.at<cv::Vec4b>(30, 30), blue) << "the right wrist's up bar: 40 pixels on line 0";
    EXPECT_NE(frame.at<cv::Vec4b>(30, 60), blue);
    EXPECT_NE(frame.at<cv::Vec4b>(50, 30), blue) << "no downward movement on line 1";
    EXPECT_NE(frame.at<cv::Vec4b>(110, 30), blue) << "the left wrist stood still: line 4 is empty";
}

TEST_F(ExerciseCalculatorSceneTest, PosesWithoutAUsableScaleCountNothing) {
    Step(Figure());
    auto noScale = Figure({0, -1});
    // Overwritten after Figure has placed the nodes, so the coordinates stay valid and only the
    // scale is unusable.
    noScale->pixelsPerInch = 0;
    Step(noScale);
    auto notANumber = Figure({0, -2});
    notANumber->pixelsPerInch = std::numeric_limits<double>::quiet_NaN();
    Step(notANumber);
    EXPECT_FLOAT_EQ(calculator->ComputeTotalExerciseValue(), 0);
    EXPECT_TRUE(test.log().Contains("counts nothing"));
    Step(Figure({0, -3}));
    // 4 is one inch, from -2 to -3: the pose with the NaN scale counted nothing itself but still
    // became the reference.
    EXPECT_FLOAT_EQ(Right(), 4);
}

}  // namespace
}  // namespace Lumo
