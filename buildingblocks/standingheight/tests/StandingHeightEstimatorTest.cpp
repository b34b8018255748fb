/*
 * Checks the estimator with hand-made poses whose results can be worked out on paper, then its
 * reservoir, the mock and the pickup of a game core. The fixture calls HandlePoseDetection
 * directly and supplies the picture itself, so no core is involved there. Poses use image pixels
 * with y growing downwards, samples measure up from the frame's bottom edge, and the rectangle
 * comes back in world units, 0.075 to the pixel. The last test sends its poses through a core's
 * event instead.
 */
#include "buildingblocks/standingheight/StandingHeightEstimatorImpl.h"
#include "buildingblocks/standingheight/StandingHeightEstimatorMock.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <array>

namespace Fizzmoor::Common {
namespace {

using P = Lumo::Pose;
// Holds for both axes, since 19.2 / 256 and 10.8 / 144 are both 0.075.
constexpr float kUnitsPerPixel = 10.8f / 144.0f;  // picture 10.8 high, frame 144 high

// A standing pose in a 256 x 144 frame: body box from `top` down, nose seen, ankles where given
// (negative: undetected).
Lumo::PoseDetection Standing(int leftAnkleY, int rightAnkleY, double ppi = 1.0, int top = 10, int slot = 0,
                             bool knees = false) {
    // A new pose is built on each call, so a test may alter one detection without touching
    // another.
    auto pose = std::make_shared<P>();
    pose->pixelsPerInch = ppi;
    pose->rawBox = std::make_shared<cv::Rect2d>(40, top, 40, 120);
    // The lambda only writes through the node pointers, so a new pose must already own its nodes.
    // x = 60 is the middle of the box, which runs from 40 to 80.
    auto seen = [&](int index, int y) {
        pose->nodes[static_cast<size_t>(index)]->x = 60;
        pose->nodes[static_cast<size_t>(index)]->y = y;
        pose->nodes[static_cast<size_t>(index)]->isDetected = true;
    };
    seen(P::kNoseNodeIndex, top + 5);
    // With knees set, the y values go to the knee nodes and the ankles stay untouched, to match an
    // estimator with useKneeInsteadOfAnkle on.
    if (leftAnkleY >= 0) seen(knees ? P::kLeftKneeNodeIndex : P::kLeftAnkleNodeIndex, leftAnkleY);
    if (rightAnkleY >= 0) seen(knees ? P::kRightKneeNodeIndex : P::kRightAnkleNodeIndex, rightAnkleY);
    Lumo::PoseDetection detection;
    detection.frameSize = {256, 144};
    // Only slots 0 and 1 exist, and the one not filled stays a null pointer.
    std::vector<std::shared_ptr<Lumo::PlayerPose>> players(2);
    players[static_cast<size_t>(slot)] = std::make_shared<Lumo::PlayerPose>(pose, 0.0, slot);
    detection.playerPoseByPlayerIndex = players;
    return detection;
}

// Gives each test its own engine with one estimator and a 19.2 x 10.8 picture, and gathers the
// callback's arguments in notified.
class StandingHeightEstimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the reservoir's random replacements repeatable.
        engine::Random::InitState(5);
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& picture = scene.CreateGameObject("VideoInput");
            engine::ui::RectTransform::Of(picture).SetSizeDelta({19.2f, 10.8f});
            estimator = &scene.CreateGameObject("estimator").AddComponent<StandingHeightEstimatorImpl>();
            estimator->videoFrameTransform = &engine::ui::RectTransform::Of(picture);
        });
        estimator->didCalculateStandingHeight() = [this](int index) { notified.push_back(index); };
    }
    engine::testing::TestEngine test;
    StandingHeightEstimatorImpl* estimator = nullptr;
    std::vector<int> notified;
};

// The minimum height stays out of play here: 1.75 m at 39.37 px/m is 68.9 px, less than the 125 px
// measured.
TEST_F(StandingHeightEstimatorTest, TwoSamplesGiveTheFirstEstimateFromTheLowerHalf) {
    estimator->HandlePoseDetection(Standing(130, 130));
    EXPECT_FALSE(estimator->GetPlayerStandingRect(0.5f)) << "one sample: a lower half of none";
    EXPECT_TRUE(notified.empty());
    estimator->HandlePoseDetection(Standing(120, 120, 1.0, 20));
    ASSERT_EQ(notified, std::vector<int>{0}) << "as soon as the rectangle exists";
    // Samples (bottom 9, height 125) and (bottom 19, height 105): the lower half is the first.
    const std::optional<cv::Rect2f> rect = estimator->GetPlayerStandingRect(0.5f);
    ASSERT_TRUE(rect);
    // In world units y is 9 x 0.075 = 0.675, the height 125 x 0.075 = 9.375 and the width 4.6875,
    // centred on x = 0.
    EXPECT_NEAR(rect->y, 9 * kUnitsPerPixel, 1e-5f);
    EXPECT_NEAR(rect->height, 125 * kUnitsPerPixel, 1e-5f);
    EXPECT_NEAR(rect->width, rect->height * 0.5f, 1e-5f);
    EXPECT_NEAR(rect->x, -rect->width / 2.0f, 1e-5f);
    // One more query, with another aspect, must not notify again.
    estimator->GetPlayerStandingRect(0.0f);
    EXPECT_EQ(notified.size(), 1u) << "once";

    const std::optional<cv::Rect2f> thin = estimator->GetPlayerStandingRect(0.0f);
    ASSERT_TRUE(thin) << "aspect 0 is still an estimate";
    EXPECT_EQ(thin->width, 0.0f);
    EXPECT_EQ(thin->x, 0.0f);
}

// Image y grows downwards, so the higher of the ankles at 100 and 110 is the smaller value. All
// three cases therefore share the bottom 144 - 100 - 5 = 39.
TEST_F(StandingHeightEstimatorTest, FeetAreTheHigherAnkleOrTheOneSeen) {
    struct Case {
        const char* name;
        int left, right;
        float bottom;
    };
    const Case cases[] = {{"both", 100, 110, 39}, {"left only", 100, -1, 39}, {"right only", -1, 100, 39}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reservoir is assigned because Clear would leave total counting the samples of
        // earlier cases.
        estimator->standingMetrics = StandingHeightEstimatorImpl::ReservoirRandomSample<StandingHeightEstimatorImpl::StandingMetric>(50);
        estimator->HandlePoseDetection(Standing(c.left, c.right));
        ASSERT_EQ(estimator->standingMetrics.Count(), 1);
        EXPECT_FLOAT_EQ(estimator->standingMetrics.samples[0].bottom, c.bottom) << "144 - 100 - 5 in x 1 ppi";
        // The body top lies at 144 - 10 = 134, which makes the height 134 - 39 = 95.
        EXPECT_FLOAT_EQ(estimator->standingMetrics.samples[0].height, 134 - c.bottom);
        EXPECT_FLOAT_EQ(estimator->standingMetrics.samples[0].pixelsPerMeter, 39.37008f);
    }
}

// Every pose before the first count check is unusable for a reason of its own, and that one check
// covers them all, since a single accepted pose would lift the count above 0.
TEST_F(StandingHeightEstimatorTest, UnusablePosesAreSkipped) {
    estimator->HandlePoseDetection(Standing(-1, -1));                 // no feet
    // The box top is 144 - 80 = 64 px above the bottom edge, below the middle of the frame at 72.
    estimator->HandlePoseDetection(Standing(130, 130, 1.0, 80));      // body top in the lower half
    estimator->HandlePoseDetection(Standing(2, 2, 1.0, 10));          // ground line (137) above the body top (134)
    estimator->HandlePoseDetection(Standing(130, 130, 1.0, 10, 1));   // the other player's slot
    Lumo::PoseDetection noBox = Standing(130, 130);
    noBox.GetPlayerPose(0)->pose->rawBox.reset();
    estimator->HandlePoseDetection(noBox);
    // A NaN scale would spread into the ground line, because the ankle offset of 5 inches is
    // multiplied by it.
    estimator->HandlePoseDetection(Standing(130, 130, std::numeric_limits<double>::quiet_NaN()));
    estimator->HandlePoseDetection(Lumo::PoseDetection{});
    EXPECT_EQ(estimator->standingMetrics.Count(), 0);
    // The same estimator accepts a good pose, so the zero above is due to the poses and not to a
    // setup that could never sample.
    estimator->HandlePoseDetection(Standing(130, 130));
    EXPECT_EQ(estimator->standingMetrics.Count(), 1);
}

// In world units the minimum is 137.8 x 0.075 = 10.33 with ankles and 63 x 0.075 = 4.72 with
// knees. The four samples of a round are equal, so the choice of percentile cannot affect the
// result.
TEST_F(StandingHeightEstimatorTest, TheHeightIsNeverBelowThePhysicalMinimum) {
    // Short bodies (height 30 px) at 2 ppi: 1.75 m x 78.74 px/m = 137.8 px; 0.8 m in knee mode = 63 px.
    for (bool knees : {false, true}) {
        SCOPED_TRACE(knees ? "knees" : "ankles");
        estimator->standingMetrics = StandingHeightEstimatorImpl::ReservoirRandomSample<StandingHeightEstimatorImpl::StandingMetric>(50);
        estimator->useKneeInsteadOfAnkle = knees;
        for (int i = 0; i < 4; ++i) estimator->HandlePoseDetection(Standing(60, 60, 2.0, 20, 0, knees));
        const std::optional<cv::Rect2f> rect = estimator->GetPlayerStandingRect(0.0f);
        ASSERT_TRUE(rect);
        EXPECT_NEAR(rect->height, (knees ? 0.8f : 1.75f) * 2.0f * 39.37008f * kUnitsPerPixel, 1e-4f);
    }
}

TEST_F(StandingHeightEstimatorTest, TheReservoirKeepsFiftyAndResamples) {
    StandingHeightEstimatorImpl::ReservoirRandomSample<int> sample(50);
    for (int i = 0; i < 50; ++i) sample.Add(i);
    int replaced = 0;
    for (int trial = 0; trial < 200; ++trial) {
        // The copy takes total = 50 along, so each trial offers a 51st item to the same full
        // reservoir. Add stores it unless the draw falls outside the 50 slots, so about 196 of 200
        // trials should keep it.
        StandingHeightEstimatorImpl::ReservoirRandomSample<int> copy = sample;
        copy.Add(1000);
        if (copy.Contains(1000)) ++replaced;
        ASSERT_EQ(copy.Count(), 50);
        ASSERT_EQ(copy.total, 51);
    }
    EXPECT_GT(replaced, 180) << "kept with probability 50/51";
    // The trials changed only copies, so total goes from 50 to 550 here while the count stays at
    // 50.
    for (int i = 0; i < 500; ++i) sample.Add(i);
    EXPECT_EQ(sample.Count(), 50);
    EXPECT_EQ(sample.total, 550);
    EXPECT_FALSE(sample.Remove(3));
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "ReservoirRandomSample does not support removing specific elements"), 1);
    // From index 2 on there is room for exactly the 50 kept items.
    std::array<int, 52> copied{};
    sample.CopyTo(copied, 2);
    EXPECT_EQ(copied[2], sample.samples[0]);
    sample.Clear();
    EXPECT_EQ(sample.Count(), 0);
    EXPECT_EQ(sample.total, 550);
    EXPECT_TRUE(sample.IsReadOnly());
}

TEST(StandingHeightEstimatorMockTest, AlwaysTheSameRectangleAndNoCallback) {
    StandingHeightEstimatorMock mock;
    bool called = false;
    mock.didCalculateStandingHeight() = [&](int) { called = true; };
    for (float aspect : {0.0f, 0.6f, 3.0f}) EXPECT_EQ(*mock.GetPlayerStandingRect(aspect), cv::Rect2f(-0.59f, 0.03f, 1.19f, 1.98f));
    EXPECT_FALSE(called);
    // Numbers are written without trailing zeros, so 2.0f appears as 2.
    EXPECT_EQ(StandingHeightEstimatorImpl::StandingMetric({1.5f, 2.0f, 3.0f}).ToString(), "bottom: 1.5\theight:2\tpixelsPerMeter:3");
}

TEST(StandingHeightEstimatorCoreTest, WithoutAGameCoreItSaysSoAndNeverEstimates) {
    engine::testing::TestEngine test;
    StandingHeightEstimatorImpl* estimator = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        estimator = &scene.CreateGameObject("estimator").AddComponent<StandingHeightEstimatorImpl>();
    });
    // One frame lets the component start before the log is read.
    test.RunFrames(1);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, StandingHeightEstimatorImpl::kNoCoreError), 1);
    EXPECT_FALSE(estimator->GetPlayerStandingRect(0.6f));
}

}  // namespace
}  // namespace Fizzmoor::Common

#include "gameruntime/core/ARGameCore.h"

namespace Fizzmoor::Common {
namespace {

// The estimator has to find the core, although its object is inactive, and take over its picture
// in the first frame. The events are invoked after that frame because they reach the estimator
// only once it has subscribed.
TEST(StandingHeightEstimatorCoreTest, TheSinglePlayerCoreIsThePoseSource) {
    engine::testing::TestEngine test;
    ARGameCore* core = nullptr;
    StandingHeightEstimatorImpl* estimator = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& coreObject = scene.CreateGameObject(ARGameCore::kObjectName);
        coreObject.SetActive(false);  // only its pose event and picture are used here
        core = &coreObject.AddComponent<ARGameCore>();
        engine::GameObject& picture = scene.CreateGameObject("VideoInput");
        engine::ui::RectTransform::Of(picture).SetSizeDelta({19.2f, 10.8f});
        core->videoFrameTransform = &engine::ui::RectTransform::Of(picture);
        estimator = &scene.CreateGameObject("estimator").AddComponent<StandingHeightEstimatorImpl>();
    });
    test.RunFrames(1);
    EXPECT_EQ(estimator->gameCore.get(), core);
    EXPECT_EQ(estimator->videoFrameTransform.get(), core->videoFrameTransform.get());
    // Two poses are sent because a single sample leaves the lower half empty.
    core->didCapturePose.Invoke(std::make_shared<Lumo::PoseDetection>(Standing(130, 130)));
    core->didCapturePose.Invoke(std::make_shared<Lumo::PoseDetection>(Standing(120, 120, 1.0, 20)));
    EXPECT_TRUE(estimator->GetPlayerStandingRect(0.6f));
}

}  // namespace
}  // namespace Fizzmoor::Common
