#include "bodytracking/motion/DirectionalMotionDetector.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/motion/tests/MotionTestPoses.h"
#include "engine/testing/TestEngine.h"

namespace Lumo {
namespace {

using testing::DetectionOf;
using testing::StandingPose;

class DirectionalMotionDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            tracking.SetActive(false);
            manager = &tracking.AddComponent<CvDetectionManager>();
            detector = &scene.CreateGameObject("push").AddComponent<DirectionalMotionDetector>();
            detector->cvDetectionManager = manager;
            detector->nodeIndex = Pose::kRightWristNodeIndex;
            detector->direction = {2.0f, 0.0f};  // to the right, not a unit vector
        });
        detector->captureDetection.Add([this](const DirectionalMotionDetection& d) { results.push_back(d); });
        test.RunFrames(1);
    }
    // The wrist `dx` pixels right of its place, 10 pixels per inch.
    void Raise(int dx, double time, double ppi = 10, int dy = 0) {
        auto pose = StandingPose({128, 40}, ppi);
        pose->RightWrist().x += dx;
        pose->RightWrist().y += dy;
        manager->capturePoseDetection.Invoke(DetectionOf({pose}, time));
    }

    engine::testing::TestEngine test;
    CvDetectionManager* manager = nullptr;
    DirectionalMotionDetector* detector = nullptr;
    std::vector<DirectionalMotionDetection> results;
};

TEST_F(DirectionalMotionDetectorTest, ProgressIsTheTravelAlongTheDirectionOverTheThreshold) {
    struct Case {
        int dx;
        int dy;
        double progress;
        bool enough;
    };
    // Threshold 5 inches at 10 pixels per inch: more than 50 pixels to the right.
    const Case cases[] = {{25, 0, 0.5, false}, {50, 0, 1.0, false}, {51, 0, 1.02, true},
                          {-40, 0, 0.0, false}, {0, 60, 0.0, false}, {30, -30, 0.6, false}};
    double time = 0;
    for (const Case& c : cases) {
        results.clear();
        time += 1.0;  // past the window: a fresh start
        Raise(0, time);
        Raise(c.dx, time + 0.1, 10, c.dy);
        ASSERT_EQ(results.size(), 2u);
        const DirectionalMotionDetection& d = results.back();
        EXPECT_NEAR(d.motionProgress, c.progress, 1e-9) << c.dx << "," << c.dy;
        EXPECT_EQ(d.hasEnoughMotion, c.enough) << c.dx << "," << c.dy;
        if (c.progress > 0) {
            const glm::vec2 start = results.front().endPt;  // nothing measured yet: (0, 0)
            EXPECT_EQ(start, glm::vec2(0, 0));
            EXPECT_FLOAT_EQ(d.endPt.x - d.startPt.x, float(c.dx));
            EXPECT_NEAR(d.projectionInInches, c.progress * 5, 1e-9);
        }
    }
}

TEST_F(DirectionalMotionDetectorTest, OnlyTravelWithinTheWindowCounts) {
    Raise(0, 0.0);
    Raise(30, 0.2);
    Raise(60, 0.4);  // the 0-pixel sample (0.0) has left the 0.3 s window
    EXPECT_FALSE(results.back().hasEnoughMotion);
    EXPECT_NEAR(results.back().motionProgress, 0.6, 1e-9);
}

TEST_F(DirectionalMotionDetectorTest, EachSeparatePushGetsTheNextId) {
    // Every 0.12 s: the 0.3 s window holds the newest sample and the two before it.
    const int xs[] = {0, 60, 90, 120, 150, 180, 180, 180, 180, 240};
    std::vector<int32_t> ids;
    std::vector<bool> enough;
    for (size_t i = 0; i < std::size(xs); ++i) {
        Raise(xs[i], 0.12 * double(i));
        ids.push_back(results.back().continuousDetectionId);
        enough.push_back(results.back().hasEnoughMotion);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(enough, (std::vector<bool>{false, true, true, true, true, true, false, false, false, true}));
}

TEST_F(DirectionalMotionDetectorTest, MissingScaleOrPoseGivesTheEmptyDetection) {
    Raise(0, 0.0);
    Raise(60, 0.1);
    ASSERT_TRUE(results.back().hasEnoughMotion);
    results.clear();
    // An empty slot changes nothing: the push is still measured.
    manager->capturePoseDetection.Invoke(DetectionOf({nullptr}, 0.15));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].hasEnoughMotion);
    // A slot that holds no pose moves the window on: the history is empty, the empty detection.
    auto noPose = DetectionOf({nullptr}, 1.0);
    (*noPose->playerPoseByPlayerIndex)[0] = std::make_shared<PlayerPose>(nullptr, 1.0, 0);
    manager->capturePoseDetection.Invoke(noPose);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[1].hasEnoughMotion);
    EXPECT_EQ(results[1].motionProgress, 0.0);
    EXPECT_EQ(results[1].continuousDetectionId, 0);
    EXPECT_FALSE(detector->lastHasEnoughMotion);
    // Poses without a scale.
    for (int i = 0; i < 3; ++i) Raise(20 * i, 2.0 + 0.05 * i, 0);
    EXPECT_EQ(results.back().motionProgress, 0.0);
    EXPECT_FALSE(results.back().hasEnoughMotion);
    // The stretch id is kept for the next push.
    Raise(0, 3.0);
    Raise(60, 3.1);
    EXPECT_EQ(results.back().continuousDetectionId, 2);
}

TEST_F(DirectionalMotionDetectorTest, UnusableDirectionOrTimeIsWarnedAndRaisesNothing) {
    Raise(0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(test.log().Contains("without a usable frame time"));
    detector->direction = {0.0f, 0.0f};
    Raise(0, 0.0);
    Raise(60, 0.1);
    EXPECT_TRUE(results.empty());
    cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    detector->DrawOnDebugFrame(frame);  // nothing to draw, no crash
    EXPECT_EQ(cv::countNonZero(frame.reshape(1) != cv::Scalar(0)), 144 * 256);
}

TEST_F(DirectionalMotionDetectorTest, DebugLineShowsTheStretchColour) {
    Raise(0, 0.0);
    Raise(60, 0.1);
    detector->debugDrawOrigin = {10, 10};
    detector->debugDrawLengthScaler = 1.0;
    cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    detector->DrawOnDebugFrame(frame);
    // Stretch 1 of the pool (blue, green, yellow): green, 60 pixels long.
    EXPECT_EQ(frame.at<cv::Vec4b>(10, 40), cv::Vec4b(0, 255, 0, 255));
    EXPECT_EQ(frame.at<cv::Vec4b>(10, 100), cv::Vec4b(0, 0, 0, 255));
}

}  // namespace
}  // namespace Lumo
