/*
 * Drives a PoseFollower with hand-made detections and checks where its node objects go, when they
 * are hidden and what its event reports. The pose tests call HandlePoseDetection directly and run
 * frames to let time pass, while the last test goes through a detection manager's event to cover
 * subscribing and unsubscribing. Build has to come first, as it creates the scene and sets the
 * follower pointer that Node and the tests use. The updates list collects the events of the
 * follower made by Build.
 */
#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/followers/tests/PoseFixtures.h"

#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

using testing::MakeDetection;
using testing::MakePose;
using Key = CustomLabel::Key;

constexpr int kWrist = Lumo::Pose::kLeftWristNodeIndex;
constexpr int kNose = Lumo::Pose::kNoseNodeIndex;
const glm::vec2 kFrame(640, 480);

// Body keys of the node objects, in pose node order.
constexpr Key kNodeKeys[PoseFollower::kNodeCount] = {
    Key::Nose,     Key::Chest,     Key::RightShoulder, Key::RightElbow, Key::RightWrist, Key::LeftShoulder,
    Key::LeftElbow, Key::LeftWrist, Key::RightHip,     Key::RightKnee,  Key::RightAnkle, Key::LeftHip,
    Key::LeftKnee, Key::LeftAnkle, Key::RightEye,      Key::LeftEye,    Key::RightEar,   Key::LeftEar};

// A follower of slot `poseIndex` on a picture 10.8 units high, with its 18 labelled node objects
// as children.
class PoseFollowerTest : public ::testing::Test {
protected:
    // Leaves cvDetectionManager unset, so this follower gets its poses only from direct calls to
    // HandlePoseDetection.
    void Build(int poseIndex = 0) {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& picture = scene.CreateGameObject("picture");
            engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(picture);
            rect.SetSizeDelta({19.2f, 10.8f});
            engine::GameObject& root = scene.CreateGameObject("Player");
            follower = &root.AddComponent<PoseFollower>();
            follower->poseIndex = poseIndex;
            follower->videoFrameTransform = &rect;
            // Objects are added in pose node order, so poseNodes[i] belongs to node i. Each label
            // also carries the player key, which all 18 objects share.
            for (int i = 0; i < PoseFollower::kNodeCount; ++i) {
                engine::GameObject& node = scene.CreateGameObject("node" + std::to_string(i));
                node.transform().SetParent(&root.transform());
                CustomLabel& label = node.AddComponent<CustomLabel>();
                label.labels = {kNodeKeys[i], poseIndex == 0 ? Key::Player1 : Key::Player2};
                follower->poseNodes.emplace_back(&node);
            }
        });
        follower->onPoseNodePositionsUpdated.Add([this](std::shared_ptr<Lumo::Pose> pose, glm::vec2 frameSize) {
            updates.emplace_back(std::move(pose), frameSize);
        });
    }
    engine::GameObject& Node(int index) { return *follower->poseNodes[static_cast<size_t>(index)].get(); }

    engine::testing::TestEngine test;
    PoseFollower* follower = nullptr;
    std::vector<std::pair<std::shared_ptr<Lumo::Pose>, glm::vec2>> updates;
};

TEST_F(PoseFollowerTest, DetectedNodesMoveToTheirWorldPositionsAndTheRestAreHidden) {
    Build();
    auto pose = MakePose({{kWrist, {160, 120}}, {kNose, {320, 0}}});
    follower->HandlePoseDetection(MakeDetection(kFrame, {pose}));
    // With 10.8 / 480 = 0.0225 units per pixel, pixel (160, 120) lands at x = (160 - 320) * 0.0225
    // = -3.6 and y = (480 - 120) * 0.0225 = 8.1.
    const glm::vec3 wrist = Node(kWrist).transform().position();
    EXPECT_NEAR(wrist.x, -3.6f, 1e-4f);
    EXPECT_NEAR(wrist.y, 8.1f, 1e-4f);
    EXPECT_EQ(wrist.z, 0.0f);
    EXPECT_NEAR(Node(kNose).transform().position().y, 10.8f, 1e-4f);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].first, pose);
    EXPECT_EQ(updates[0].second, kFrame);

    // Positions and the event are due within the call itself; visibility is looked at only after a
    // frame, when the per-frame step has had its turn.
    test.RunFrames(1);
    EXPECT_TRUE(Node(kWrist).activeSelf());
    EXPECT_TRUE(Node(kNose).activeSelf());
    EXPECT_FALSE(Node(Lumo::Pose::kChestNodeIndex).activeSelf()) << "never placed";
    EXPECT_EQ(Node(Lumo::Pose::kChestNodeIndex).transform().position(), glm::vec3(0.0f)) << "left where it was";
}

TEST_F(PoseFollowerTest, ALostNodeIsHiddenHalfASecondOfRealTimeLater) {
    Build();
    engine::Time::SetTimeScale(0.0f);  // a paused game clock does not hold the expiry
    follower->HandlePoseDetection(MakeDetection(kFrame, {MakePose({{kWrist, {100, 100}}, {kNose, {300, 50}}})}));
    // 24 frames of 0.02 s stop just short of the 0.5 s default of sampleTimeout, so the wrist must
    // still show.
    test.RunFrames(24, 0.02);  // 0.48 s
    EXPECT_TRUE(Node(kWrist).activeSelf());
    // The wrist is lost; the nose is still seen.
    follower->HandlePoseDetection(MakeDetection(kFrame, {MakePose({{kNose, {300, 50}}})}));
    // Four more frames bring the wrist to 0.56 s since its placement, past the timeout, while the
    // nose was placed again at 0.48 s and is only 0.08 s old.
    test.RunFrames(4, 0.02);
    EXPECT_FALSE(Node(kWrist).activeSelf());
    EXPECT_TRUE(Node(kNose).activeSelf());
    EXPECT_TRUE(follower->gameObject().activeSelf());
    // The time scale was set through a static call, not on the fixture, so it is put back for
    // later tests. EXPECT checks do not leave the test early, so this line is reached even when
    // one fails.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(PoseFollowerTest, APlayerWhoLeavesHidesTheFollowerAndComesBackWithOnlyHisDetectedNodesMoved) {
    Build();
    follower->HandlePoseDetection(MakeDetection(kFrame, {MakePose({{kWrist, {160, 120}}, {kNose, {320, 0}}})}));
    const glm::vec3 nose = Node(kNose).transform().position();

    // The other player stays in view in slot 1. The follower must not take over that pose, and its
    // event still fires, with a null pose and the frame size.
    follower->HandlePoseDetection(MakeDetection(kFrame, {nullptr, MakePose({{kNose, {500, 100}}})}));
    EXPECT_FALSE(follower->gameObject().activeSelf()) << "slot 0 is empty";
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].first, nullptr);
    EXPECT_EQ(updates[1].second, kFrame);

    // Only the wrist is detected on the return: it moves to x = (480 - 320) * 0.0225 = 3.6, while
    // the nose keeps the position saved before the player left.
    follower->HandlePoseDetection(MakeDetection(kFrame, {MakePose({{kWrist, {480, 360}}})}));
    EXPECT_TRUE(follower->gameObject().activeSelf());
    EXPECT_NEAR(Node(kWrist).transform().position().x, 3.6f, 1e-4f);
    EXPECT_EQ(Node(kNose).transform().position(), nose) << "not seen this time: not moved";
}

TEST_F(PoseFollowerTest, MissingPlayerSlotsAndMissingNodesAreHandled) {
    Build(1);
    follower->overridePositionOnLostDetection = true;
    // Pixels of this frame map to x from -7.2 to 7.2 and y from 0 to 10.8, so a node at (-20, -20)
    // can only have been put there by the override.
    follower->defaultPositionOnLostDetection = {-20.0f, -20.0f};

    follower->HandlePoseDetection(MakeDetection(kFrame, {MakePose({{kWrist, {100, 100}}})}));
    EXPECT_FALSE(follower->gameObject().activeSelf()) << "only one player: slot 1 is past the end";
    for (int i = 0; i < PoseFollower::kNodeCount; ++i) EXPECT_EQ(Node(i).transform().position(), glm::vec3(-20, -20, 0));

    follower->HandlePoseDetection(nullptr);
    EXPECT_FALSE(follower->gameObject().activeSelf());

    auto pose = MakePose({{kWrist, {500, 100}}, {kNose, {400, 80}}});
    // A null entry in the node list must be passed over like an undetected node, so the nose stays
    // at the override position.
    pose->nodes[kNose].reset();
    follower->HandlePoseDetection(MakeDetection(kFrame, {nullptr, pose}));
    EXPECT_TRUE(follower->gameObject().activeSelf());
    EXPECT_TRUE(Node(kWrist).activeSelf());
    EXPECT_EQ(Node(kNose).transform().position(), glm::vec3(-20, -20, 0));
    // Each of the three calls fires the event once, the null detection included.
    EXPECT_EQ(updates.size(), 3u);
}

TEST_F(PoseFollowerTest, NodeObjectsAreFoundByTheirLabels) {
    Build();
    EXPECT_EQ(follower->GetPoseNodeObject(Key::LeftWrist), &Node(kWrist));
    EXPECT_EQ(follower->GetPoseNodeObject(Key::Player1), &Node(0)) << "the first object with the key";
    EXPECT_EQ(follower->GetPoseNodeObject(Key::LeftHand), nullptr) << "no object carries the hand key";
    Node(kWrist).GetComponent<CustomLabel>()->AddLabel(Key::LeftHand);
    EXPECT_EQ(follower->GetPoseNodeObject(Key::LeftHand), &Node(kWrist));
    // Removed at once, so the next lookup already meets an object without a label. The nose is
    // node 0, so the search must step over it and go on.
    engine::DestroyImmediate(Node(kNose).GetComponent<CustomLabel>());
    EXPECT_EQ(follower->GetPoseNodeObject(Key::Nose), nullptr) << "objects without a label never match";
    EXPECT_FLOAT_EQ(follower->Height(), 10.8f);
}

}  // namespace
}  // namespace Fizzmoor::Common

#include "bodytracking/detection/CvDetectionManager.h"

namespace Fizzmoor::Common {
namespace {

TEST_F(PoseFollowerTest, FollowsTheDetectionManagersPoseEventFromItsStartUntilDestroyed) {
    Lumo::CvDetectionManager* manager = nullptr;
    Build();
    // Build's follower has no manager. The one made here takes its place in the member and is
    // given the manager, so a handler on the event can come only from it.
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& trackingObject = scene.CreateGameObject("CvDetectionManager");
        trackingObject.SetActive(false);  // never starts a camera; the test raises its events
        manager = &trackingObject.AddComponent<Lumo::CvDetectionManager>();
        engine::GameObject& picture = scene.CreateGameObject("picture");
        engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(picture);
        rect.SetSizeDelta({19.2f, 10.8f});
        engine::GameObject& root = scene.CreateGameObject("Player");
        follower = &root.AddComponent<PoseFollower>();
        follower->cvDetectionManager = manager;
        follower->videoFrameTransform = &rect;
        engine::GameObject& wrist = scene.CreateGameObject("wrist");
        wrist.transform().SetParent(&root.transform());
        // All 18 entries share one object, which works because the detection below has only the
        // wrist detected, so a single entry moves it.
        for (int i = 0; i < PoseFollower::kNodeCount; ++i) follower->poseNodes.emplace_back(&wrist);
    });
    EXPECT_FALSE(manager->capturePoseDetection.HasHandlers()) << "subscribes when it starts";
    test.RunFrames(1);
    manager->capturePoseDetection.Invoke(MakeDetection(kFrame, {MakePose({{kWrist, {480, 360}}})}));
    EXPECT_NEAR(follower->poseNodes[kWrist]->transform().position().x, 3.6f, 1e-4f);

    // Unlike DestroyImmediate, Destroy is given a frame to take effect before the handler is
    // checked.
    engine::Destroy(&follower->gameObject());
    test.RunFrames(1);
    EXPECT_FALSE(manager->capturePoseDetection.HasHandlers());
    manager->capturePoseDetection.Invoke(MakeDetection(kFrame, {nullptr}));
}

}  // namespace
}  // namespace Fizzmoor::Common
