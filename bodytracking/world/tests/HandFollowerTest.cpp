#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/hands/HandPoseDetection.h"
#include "bodytracking/hands/HandStateRecognizer.h"
#include "bodytracking/world/InGameHandFollower.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"

namespace Lumo {
namespace {

// A flat right hand on a 256 x 144 frame, fingers straight up: wrist (128, 100), the five
// finger bases at x 108 to 148 and y 80, each finger joint 10 px further up; metric nodes in centimetres with
// the same layout (1 cm per 10 px) and z 0.
HandPose FlatHand(Handedness handedness = Handedness::Right) {
    HandPose hand;
    hand.handedness = handedness;
    hand.frameSize = {256, 144};
    const auto set = [&](int k, int x, int y) {
        hand.nodes[k]->x = x;
        hand.nodes[k]->y = y;
        hand.nodes[k]->isDetected = true;
        hand.metricScaleNodes[k] = std::make_shared<MetricScalePoseNode>();
        hand.metricScaleNodes[k]->x = x / 10.0f;
        hand.metricScaleNodes[k]->y = y / 10.0f;
    };
    set(0, 128, 100);
    for (int finger = 0; finger < 5; ++finger) {
        const int baseX = 108 + 10 * finger;
        for (int joint = 0; joint < 4; ++joint) set(1 + 4 * finger + joint, baseX, 80 - 10 * joint);
    }
    return hand;
}

// Bends a finger (first node index) so its joints after the base point down.
void Curl(HandPose& hand, int firstNode) {
    for (int joint = 1; joint < 4; ++joint) {
        const int k = firstNode + joint;
        hand.nodes[k]->y = hand.nodes[firstNode]->y + 5 * joint;
        hand.metricScaleNodes[k]->y = hand.nodes[k]->y / 10.0f;
    }
}

HandPoseDetection DetectionOf(std::vector<HandPose> hands) {
    HandPoseDetection detection;
    detection.frameSize = {256, 144};
    detection.hands = std::move(hands);
    return detection;
}

class HandFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            tracking.SetActive(false);
            manager = &tracking.AddComponent<CvDetectionManager>();
            engine::GameObject& picture = scene.CreateGameObject("picture");
            rect = &engine::ui::RectTransform::Of(picture);
            rect->SetSizeDelta({1280, 720});
            follower = &scene.CreateGameObject("hand").AddComponent<InGameHandFollower>();
            follower->frameRectTransform = rect;
            follower->cvDetectionManager = manager;
            follower->handedness = Handedness::Right;
            recognizer = &scene.CreateGameObject("pointing").AddComponent<HandStateRecognizer>();
            recognizer->targetState.indexFinger = FingerState::Open;
            recognizer->targetState.middleFinger = FingerState::Closed;
            follower->activeHandStateRecognizers = {recognizer, nullptr};
        });
        test.RunFrames(1);
        follower->onHandPoseUpdate.Add([&](const std::optional<HandPose>& hand) { updates.push_back(hand); });
        recognizer->onStateEntry.Add([&](const std::string&) { ++entries; });
    }

    engine::testing::TestEngine test;
    CvDetectionManager* manager = nullptr;
    engine::ui::RectTransform* rect = nullptr;
    InGameHandFollower* follower = nullptr;
    HandStateRecognizer* recognizer = nullptr;
    std::vector<std::optional<HandPose>> updates;
    int entries = 0;
};

TEST_F(HandFollowerTest, OnlyAHandOfItsSideIsFollowed) {
    follower->trackFingerAngles = true;
    follower->handState.indexFinger = FingerState::Open;
    follower->transform().SetPosition({5, 5, 5});
    for (int i = 0; i < 2; ++i) manager->captureHandPoseDetection.Invoke(DetectionOf({FlatHand(Handedness::Left)}));
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_FALSE(updates[0]);
    EXPECT_FALSE(updates[1]);
    EXPECT_EQ(follower->handState, HandState{});
    EXPECT_EQ(follower->transform().position(), glm::vec3(5, 5, 5));
    EXPECT_GT(follower->timeSinceLastDetection, 0);
    EXPECT_EQ(entries, 0);

    // The right hand second in the list: found, followed at its wrist, the frame's centre at x.
    HandPose right = FlatHand();
    right.nodes[0]->y = 72;
    manager->captureHandPoseDetection.Invoke(DetectionOf({FlatHand(Handedness::Left), right}));
    ASSERT_EQ(updates.size(), 3u);
    ASSERT_TRUE(updates[2]);
    EXPECT_EQ(updates[2]->handedness, Handedness::Right);
    EXPECT_EQ(follower->timeSinceLastDetection, 0);
    EXPECT_NEAR(follower->transform().position().x, 0, 1e-3);
    EXPECT_NEAR(follower->transform().position().y, 0, 1e-3);

    // Following the centre: nodes 0, 5 and 17 at x 128, 118 and 148 -> 42 + 39 + 49 = 130.
    follower->followCenter = true;
    std::vector<glm::vec3> positions;
    follower->onFollowedNodePositionUpdate.Add([&](const glm::vec3& p) { positions.push_back(p); });
    manager->captureHandPoseDetection.Invoke(DetectionOf({FlatHand()}));
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_NEAR(positions[0].x, 2 * 5.0, 1e-3);
    // y = 100/3 + 80/3 + 80/3 = 85 in integers: 13 px below the middle, 5 world units per px.
    EXPECT_NEAR(positions[0].y, -13 * 5.0, 1e-3);
}

TEST_F(HandFollowerTest, FingerStatesFromTheAngleToThePalm) {
    follower->trackFingerAngles = true;
    follower->useFingerTipForAngle = true;
    follower->thumbClosedThresholdAngle = 60;
    follower->fingerClosedThresholdAngle = 90;
    struct Case {
        const char* name;
        std::vector<int> curled;
        HandState expected;
    };
    using F = FingerState;
    const Case cases[] = {
        {"open", {}, {F::Open, F::Open, F::Open, F::Open, F::Open}},
        {"pointing", {1, 9, 13, 17}, {F::Closed, F::Open, F::Closed, F::Closed, F::Closed}},
        {"fist", {1, 5, 9, 13, 17}, {F::Closed, F::Closed, F::Closed, F::Closed, F::Closed}},
        {"pinky only", {17}, {F::Open, F::Open, F::Open, F::Open, F::Closed}},
    };
    for (const Case& c : cases) {
        HandPose hand = FlatHand();
        for (int first : c.curled) Curl(hand, first);
        manager->captureHandPoseDetection.Invoke(DetectionOf({hand}));
        EXPECT_EQ(follower->handState, c.expected) << c.name;
    }
    // The last hand: the pinky's tip points straight down, 180 degrees from the palm's up.
    EXPECT_NEAR(follower->pinkyAngle, 180, 1e-3);
    EXPECT_NEAR(follower->indexFingerAngle, 0, 1e-2);
    // "pointing" (index open, middle closed) entered the recognizer's target once, at once.
    EXPECT_EQ(entries, 1);
}

TEST_F(HandFollowerTest, DepthFromTheLeastForeshortenedPalmEdge) {
    follower->trackDepth = true;
    follower->trackBoundingBox = true;
    std::vector<cv::Rect> boxes;
    follower->onBoundingBoxUpdate.Add([&](const cv::Rect& box) { boxes.push_back(box); });
    // All three edges flat: (5, 17) wins the tie. Index base (118, 80) to pinky base (148, 80):
    // 30 px on a 144 px frame -> 7 / (30 / 144).
    HandPose hand = FlatHand();
    manager->captureHandPoseDetection.Invoke(DetectionOf({hand}));
    EXPECT_NEAR(follower->depth, 7.0 / (30.0 / 144), 1e-3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], cv::Rect(108, 50, 41, 51));
    // Tilt the (5, 17) edge out of the picture plane: (0, 5) is now the flattest with
    // (17, 0) tilted as well; the wrist (128, 100) to the index base (118, 80) is hypot(10, 20) px.
    hand.metricScaleNodes[17]->z = 4;
    manager->captureHandPoseDetection.Invoke(DetectionOf({hand}));
    EXPECT_NEAR(follower->depth, 9.0 / (std::hypot(10.0, 20.0) / 144), 1e-3);
    // A hand without metric nodes keeps the depth.
    const float before = follower->depth;
    HandPose flat = FlatHand();
    for (auto& node : flat.metricScaleNodes) node.reset();
    manager->captureHandPoseDetection.Invoke(DetectionOf({flat}));
    EXPECT_EQ(follower->depth, before);
}

}  // namespace
}  // namespace Lumo
