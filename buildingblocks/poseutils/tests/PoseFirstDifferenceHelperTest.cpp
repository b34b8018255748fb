/*
 * Sends hand-made pose detections through an event and checks the values the helper hands to
 * didCalculateFirstDifference. A value is half the sum of the x and y movement in inches, not
 * divided by the number of nodes or by the time between poses. The reference is the last pose the
 * helper accepted, so rejected input must leave it alone. The last test builds its own scenes to
 * check how the helper finds the game core when no event is passed.
 */
#include "buildingblocks/poseutils/PoseFirstDifferenceHelper.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <map>

namespace Fizzmoor::Common {
namespace {

// Slot 0 with the given nodes (index -> pixel) at `ppi`, every node when `all`.
std::shared_ptr<Lumo::PoseDetection> Detection(std::map<int, std::pair<int, int>> nodes, double ppi, double time,
                                               bool all = false) {
    auto pose = std::make_shared<Lumo::Pose>();
    pose->pixelsPerInch = ppi;
    for (int i = 0; i < 18; ++i) {
        // Nodes left out here stay undetected, which is how a test makes a node missing.
        if (!all && !nodes.count(i)) continue;
        // Unlisted nodes get a pixel that depends only on their index, for example (30, 15) for
        // node 3, so between two full detections they add no movement.
        auto pixel = nodes.count(i) ? nodes[i] : std::make_pair(10 * i, 5 * i);
        pose->nodes[static_cast<size_t>(i)]->x = pixel.first;
        pose->nodes[static_cast<size_t>(i)]->y = pixel.second;
        pose->nodes[static_cast<size_t>(i)]->isDetected = true;
    }
    auto detection = std::make_shared<Lumo::PoseDetection>();
    detection->frameSize = {256, 144};
    detection->playerPoseByPlayerIndex =
        std::vector<std::shared_ptr<Lumo::PlayerPose>>{std::make_shared<Lumo::PlayerPose>(pose, time, 0)};
    return detection;
}

class PoseFirstDifferenceHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            helper = &scene.CreateGameObject("helper").AddComponent<PoseFirstDifferenceHelper>();
        });
        // The callback only collects, so a test can tell "no value" from a value of 0 by the size
        // of the list.
        helper->didCalculateFirstDifference = [this](float value) { values.push_back(value); };
    }
    engine::testing::TestEngine test;
    engine::Event<std::shared_ptr<Lumo::PoseDetection>> didCapturePose;
    PoseFirstDifferenceHelper* helper = nullptr;
    std::vector<float> values;
};

TEST_F(PoseFirstDifferenceHelperTest, MeasuresTheListedNodesInInchesBetweenConsecutivePoses) {
    helper->Initialize({{0, 7}, false, 0}, &didCapturePose);
    didCapturePose.Invoke(Detection({{0, {100, 50}}, {7, {120, 80}}}, 2.0, 0.0));
    EXPECT_TRUE(values.empty()) << "the first pose is the reference";
    // Nose 10 px right, wrist 20 px down, both at 2 ppi: sumX 5, sumY 10.
    didCapturePose.Invoke(Detection({{0, {110, 50}}, {7, {120, 100}}}, 2.0, 0.1));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_FLOAT_EQ(values[0], 7.5f);
    EXPECT_TRUE(test.log().Contains("sumX: 5, sumY: 10, delta: 7.5, scaledTimeDifference: 0.1"));
    // Each pose at its own scale: the same pixels at 4 ppi are half the inches.
    didCapturePose.Invoke(Detection({{0, {110, 50}}}, 4.0, 0.2));
    ASSERT_EQ(values.size(), 2u);
    // The nose gives 27.5 + 12.5 = 40 inches, halved to 20. The missing wrist adds nothing and
    // does not change the divisor.
    EXPECT_FLOAT_EQ(values[1], (std::abs(110 / 4.0 - 110 / 2.0) + std::abs(50 / 4.0 - 50 / 2.0)) / 2.0) << "the wrist is skipped";
}

TEST_F(PoseFirstDifferenceHelperTest, AFullBodyMeasureSkipsADetectionWithAMissingNode) {
    helper->Initialize({{}, true, 0}, &didCapturePose);
    didCapturePose.Invoke(Detection({}, 2.0, 0.0, true));
    std::shared_ptr<Lumo::PoseDetection> missing = Detection({}, 2.0, 0.1, true);
    // One undetected node of the 18 is enough to reject the detection when the full body is asked
    // for.
    missing->GetPlayerPose(0)->pose->nodes[12]->isDetected = false;
    didCapturePose.Invoke(missing);
    EXPECT_TRUE(values.empty());
    didCapturePose.Invoke(Detection({{3, {40, 15}}}, 2.0, 0.2, true));  // node 3 moved 10 px right
    ASSERT_EQ(values.size(), 1u);
    // Node 3 goes from (30, 15) to (40, 15), which is 5 inches at 2 ppi, halved to 2.5. The
    // detection at 0.1 gave no value and did not stop this comparison with the one at 0.0.
    EXPECT_FLOAT_EQ(values[0], 2.5f) << "measured against the kept pose";
}

TEST_F(PoseFirstDifferenceHelperTest, BadInputGivesNoValue) {
    // A null event sends the helper looking for a core; this scene has none, so it logs the error.
    helper->Initialize({{0}, false, 0}, nullptr);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, PoseFirstDifferenceHelper::kNoCoreError), 1);
    // Node 99 lies outside the 18 nodes of a pose. The inputs that follow are a null detection,
    // one without players, and scales of NaN and 0, which cannot turn pixels into inches.
    helper->Initialize({{0, 99}, false, 0}, &didCapturePose);
    didCapturePose.Invoke(nullptr);
    didCapturePose.Invoke(std::make_shared<Lumo::PoseDetection>());
    didCapturePose.Invoke(Detection({{0, {1, 1}}}, std::numeric_limits<double>::quiet_NaN(), 0.0));
    didCapturePose.Invoke(Detection({{0, {1, 1}}}, 0.0, 0.0));
    // None of them may become the reference, or the next good pose would be measured against it.
    EXPECT_FALSE(helper->previousPose);
    EXPECT_TRUE(values.empty());
}

}  // namespace
}  // namespace Fizzmoor::Common

#include "gameruntime/core/ARGameCore.h"

namespace Fizzmoor::Common {
namespace {

TEST(PoseFirstDifferenceHelperCoreTest, InitializeListensToTheCoreNamedARGameCore) {
    engine::testing::TestEngine test;
    ARGameCore* core = nullptr;
    PoseFirstDifferenceHelper* helper = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        helper = &scene.CreateGameObject("helper").AddComponent<PoseFirstDifferenceHelper>();
    });
    helper->Initialize({{0}, false, 0});
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, PoseFirstDifferenceHelper::kNoCoreError), 1);

    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& coreObject = scene.CreateGameObject(ARGameCore::kObjectName);
        // The object is switched off before the core is added, and the helper must still find the
        // core on it.
        coreObject.SetActive(false);  // only its pose event is used here
        core = &coreObject.AddComponent<ARGameCore>();
        helper = &scene.CreateGameObject("helper").AddComponent<PoseFirstDifferenceHelper>();
    });
    std::vector<float> values;
    helper->didCalculateFirstDifference = [&](float value) { values.push_back(value); };
    // Initialized again because this is a new helper in a new scene; the earlier one never had an
    // event to listen to.
    helper->Initialize({{0}, false, 0});
    EXPECT_EQ(helper->gameCore.get(), core);
    core->didCapturePose.Invoke(Detection({{0, {100, 50}}}, 2.0, 0.0));
    core->didCapturePose.Invoke(Detection({{0, {104, 50}}}, 2.0, 0.1));
    ASSERT_EQ(values.size(), 1u);
    // 4 px at 2 ppi are 2 inches, halved to 1.
    EXPECT_FLOAT_EQ(values[0], 1.0f);
}

}  // namespace
}  // namespace Fizzmoor::Common
