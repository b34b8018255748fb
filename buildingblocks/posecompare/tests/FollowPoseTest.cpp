/*
 * Drives the capture-and-compare harness with synthetic poses and reads the outcome from its state
 * and text labels. StartCapture opens a three-second window; poses arriving through the event are
 * kept, and when the window closes the harness either compares later poses with the captured one
 * or returns to idle if nobody was seen. Most tests connect an event of their own with ListenTo,
 * while the last one lets the harness find the game core in the scene.
 */
#include "buildingblocks/posecompare/FollowPose.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Text.h"
#include "foundation/config/PlatformUtils.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// Builds a detection with one player in slot 0 and every node seen at full confidence. The left
// elbow is at (125, 90), so a leftWristY of 110 hangs the forearm down and 30 points it up.
std::shared_ptr<Lumo::PoseDetection> Detection(int leftWristY) {
    const int pixels[18][2] = {{100, 50}, {100, 70}, {85, 70}, {75, 90}, {70, 110}, {115, 70},
                               {125, 90}, {130, leftWristY}, {92, 110}, {90, 140}, {90, 170}, {108, 110},
                               {110, 140}, {110, 170}, {97, 47}, {103, 47}, {93, 49}, {107, 49}};
    auto pose = std::make_shared<Lumo::Pose>();
    for (size_t i = 0; i < 18; ++i) {
        pose->nodes[i]->x = pixels[i][0];
        pose->nodes[i]->y = pixels[i][1];
        pose->nodes[i]->confidence = 1.0f;
        pose->nodes[i]->isDetected = true;
    }
    auto detection = std::make_shared<Lumo::PoseDetection>();
    detection->frameSize = {256, 192};
    detection->playerPoseByPlayerIndex =
        std::vector<std::shared_ptr<Lumo::PlayerPose>>{std::make_shared<Lumo::PlayerPose>(pose, 0.0, 0)};
    return detection;
}

class FollowPoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            harness = &scene.CreateGameObject("FollowPose").AddComponent<FollowPose>();
            auto label = [&](const char* name) { return &scene.CreateGameObject(name).AddComponent<engine::ui::Text>(); };
            countDown = label("countDown");
            leftArm = label("leftArm");
            overall = label("overall");
            // The labels and the event are connected while the scene loads, before the first frame
            // runs.
            harness->countDownText = countDown;
            harness->leftArmSimilarityText = leftArm;
            harness->overallScoreText = overall;
            harness->ListenTo(didCapturePose);
        });
        test.RunFrames(1);
    }
    engine::testing::TestEngine test;
    engine::Event<std::shared_ptr<Lumo::PoseDetection>> didCapturePose;
    FollowPose* harness = nullptr;
    engine::ui::Text* countDown = nullptr;
    engine::ui::Text* leftArm = nullptr;
    engine::ui::Text* overall = nullptr;
};

TEST_F(FollowPoseTest, ACaptureOfThreeSecondsBecomesTheTargetOfEveryLaterPose) {
    harness->StartCapture();
    EXPECT_EQ(harness->state, FollowPose::State::Capturing);
    didCapturePose.Invoke(Detection(110));
    // 30 frames of 0.05 s use up 1.5 of the 3 seconds, so 1.5 remain on the label.
    test.RunFrames(30, 0.05);
    EXPECT_EQ(countDown->text(), "1.5");
    didCapturePose.Invoke(Detection(110));
    // One frame more than the remaining 1.5 s needs, so rounding in the summed steps can't leave
    // the window open. The total is 3.05 s, yet the label stops at 0.0 and doesn't go negative.
    test.RunFrames(31, 0.05);
    EXPECT_EQ(harness->state, FollowPose::State::Comparing);
    EXPECT_EQ(countDown->text(), "0.0");

    // The labels are read with no frame in between, so comparing and writing them happens inside
    // the event handler.
    didCapturePose.Invoke(Detection(110));
    EXPECT_EQ(overall->text(), "100");
    EXPECT_EQ(leftArm->text(), "100");
    didCapturePose.Invoke(Detection(30));  // the left forearm raised
    EXPECT_NE(overall->text(), "100");
    EXPECT_NE(leftArm->text(), "100");
}

TEST_F(FollowPoseTest, ACaptureWithoutAPoseGoesBackToIdle) {
    harness->StartCapture();
    // The detection itself exists but carries no player pose, so the window closes without a
    // target.
    didCapturePose.Invoke(std::make_shared<Lumo::PoseDetection>());  // nobody there
    test.RunFrames(61, 0.05);
    EXPECT_EQ(harness->state, FollowPose::State::Idle);
}

TEST_F(FollowPoseTest, TheXKeyIsADevelopmentKey) {
    test.PressKey(engine::KeyCode::X);
    test.RunFrames(2);
    const bool developmentKeys = !PlatformUtils::isProduction && !PlatformUtils::isAppleBuild;
    // Comparing the two booleans lets one test cover both kinds of build: the key must start a
    // capture in a development build and must do nothing elsewhere.
    EXPECT_EQ(harness->state == FollowPose::State::Capturing, developmentKeys);
}

}  // namespace
}  // namespace Fizzmoor::Common

#include "gameruntime/core/ARGameCore.h"

namespace Fizzmoor::Common {
namespace {

// ListenTo is not called here; the harness has to find the core by itself, even though the core's
// object is inactive.
TEST(FollowPoseCoreTest, ListensToTheSinglePlayerCoreOfTheScene) {
    engine::testing::TestEngine test;
    ARGameCore* core = nullptr;
    FollowPose* harness = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& coreObject = scene.CreateGameObject(ARGameCore::kObjectName);
        coreObject.SetActive(false);  // only its pose event is used here
        core = &coreObject.AddComponent<ARGameCore>();
        harness = &scene.CreateGameObject("FollowPose").AddComponent<FollowPose>();
    });
    test.RunFrames(1);
    EXPECT_EQ(harness->gameCore.get(), core);
    harness->StartCapture();
    core->didCapturePose.Invoke(Detection(110));
    // Checked straight after the event, so the pose must be stored in the handler and not on a
    // later frame.
    EXPECT_TRUE(harness->lastCapturedPose);
}

}  // namespace
}  // namespace Fizzmoor::Common
