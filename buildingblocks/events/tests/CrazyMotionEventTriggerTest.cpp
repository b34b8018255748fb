/*
 * Feeds made-up shake detections to a trigger and checks how their energy adds up in currEnergy
 * and when energyDidPassThreshold fires. One test sends them through a detector's signal, the
 * other calls HandleDetection directly on a trigger that has no detector.
 */
#include "buildingblocks/events/CrazyMotionEventTrigger.h"

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::Common {
namespace {

TEST(CrazyMotionEventTriggerTest, EnergiesAddUpAndFireOncePastTheThreshold) {
    engine::testing::TestEngine test;
    Lumo::CrazyMotionDetector* detector = nullptr;
    CrazyMotionEventTrigger* trigger = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        detector = &scene.CreateGameObject("Detector").AddComponent<Lumo::CrazyMotionDetector>();
        trigger = &scene.CreateGameObject("Shaker").AddComponent<CrazyMotionEventTrigger>();
        trigger->crazyMotionDetector = detector;
    });
    int fired = 0;
    trigger->energyDidPassThreshold.Add([&fired] { ++fired; });
    test.RunFrames(1);
    std::vector<float> sums;
    // The sum is read after each detection. The second 6 fires and clears it to 0, so the surplus
    // of 2 is not carried over and the final 5 starts a new sum.
    for (float energy : {4.0f, 6.0f, 6.0f, 5.0f}) {
        detector->captureDetection.Invoke(Lumo::CrazyMotionDetection{energy, 0.0f, 0, 0});
        sums.push_back(trigger->currEnergy);
    }
    EXPECT_EQ(sums, (std::vector<float>{0.0f, 6.0f, 0.0f, 5.0f})) << "4 is below the minimum; 12 passes 10";
    EXPECT_EQ(fired, 1);
}

TEST(CrazyMotionEventTriggerTest, TheMultiplierScalesAndExactlyTheThresholdDoesNotFire) {
    engine::testing::TestEngine test;
    test.LoadScene([](engine::Scene&) {});
    auto& trigger = engine::GameObject::Create("Shaker").AddComponent<CrazyMotionEventTrigger>();
    trigger.multiplier = 2.0f;
    int fired = 0;
    trigger.energyDidPassThreshold.Add([&fired] { ++fired; });
    // 5 times the multiplier 2 gives 10, which equals the threshold and must not fire; the second
    // detection takes the sum past it.
    trigger.HandleDetection({5.0f, 0.0f, 0, 0});
    EXPECT_FLOAT_EQ(trigger.currEnergy, 10.0f);
    EXPECT_EQ(fired, 0);
    trigger.HandleDetection({5.0f, 0.0f, 0, 0});
    EXPECT_EQ(fired, 1);
    test.RunFrames(1);
    EXPECT_TRUE(test.log().Contains("no CrazyMotionDetector set on Shaker"));
}

}  // namespace
}  // namespace Fizzmoor::Common
