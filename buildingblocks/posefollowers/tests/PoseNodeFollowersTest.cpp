/*
 * Checks the followers by running real frames in a test engine and reading back positions,
 * velocities, events and log entries. Motion tests let the damping settle before they compare,
 * while the detection test calls the manager's event by hand and reads the offset straight away.
 * The flip tests use steps of 0.1 s, so that the half-second wait can be counted in frames.
 */
#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/posefollowers/PoseNodeFollower.h"
#include "buildingblocks/posefollowers/RelativeTransformFlipper.h"
#include "buildingblocks/posefollowers/RemappedRelativePositionOffsetFollower.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

using Key = CustomLabel::Key;
using P = Lumo::Pose;

engine::GameObject& PoseNodeFollowersAt(engine::Scene& scene, const char* name, glm::vec3 position) {
    engine::GameObject& object = scene.CreateGameObject(name);
    object.transform().SetPosition(position);
    return object;
}

// Without gravity, the vertical velocity and the resting position come from the follower alone.
engine::Rigidbody2D& Weightless(engine::GameObject& object) {
    engine::Rigidbody2D& body = object.AddComponent<engine::Rigidbody2D>();
    body.SetGravityScale(0.0f);
    return body;
}

TEST(PoseNodeFollowerTest, SnapsToTheGridWithHalvesToEven) {
    struct Case {
        float v, grid, snapped;
    };
    // The first four are ties in grid steps: 1.5 goes to 2, 0.5 to 0, 2.5 to 2 and -1.5 to -2. The
    // last is an ordinary rounding.
    const Case cases[] = {{0.75f, 0.5f, 1.0f}, {0.25f, 0.5f, 0.0f}, {1.25f, 0.5f, 1.0f}, {-0.75f, 0.5f, -1.0f}, {2.6f, 1.0f, 3.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(PoseNodeFollower::Snap(c.v, c.grid), c.snapped) << c.v;
}

// The scene owns the objects; the raw pointers here are for the test bodies to move the input and
// inspect the result.
class PoseNodeFollowerSceneTest : public ::testing::Test {
protected:
    void Build(std::function<void(PoseNodeFollower&)> configure) {
        test.LoadScene([&](engine::Scene& scene) {
            input = &PoseNodeFollowersAt(scene, "hand", {1, 2, 0});
            engine::GameObject& object = PoseNodeFollowersAt(scene, "follower", {0, 0, 0});
            body = &Weightless(object);
            follower = &object.AddComponent<PoseNodeFollower>();
            follower->inputNodeGO = input;
            // Runs while the scene is being built, so the settings are in place before the first
            // frame.
            configure(*follower);
        });
    }
    engine::testing::TestEngine test;
    engine::GameObject* input = nullptr;
    engine::Rigidbody2D* body = nullptr;
    PoseNodeFollower* follower = nullptr;
};

TEST_F(PoseNodeFollowerSceneTest, FlipsMirrorTheFollowedPoint) {
    Build([](PoseNodeFollower& f) {
        f.flipY = true;
        f.flipX = true;
    });
    // Enough frames for the damped motion to settle within the 0.01 tolerance.
    test.RunFrames(60);
    // The input stands at (1, 2): 10.8 - 2 = 8.8 for y, and -1 for x.
    EXPECT_NEAR(follower->transform().position().y, 8.8f, 0.01f);
    EXPECT_NEAR(follower->transform().position().x, -1.0f, 0.01f);
    follower->ToggleFlipY();
    EXPECT_FALSE(follower->flipY);
}

TEST_F(PoseNodeFollowerSceneTest, TheVerticalSpeedLimitHoldsAndFrozenAxesKeepTheirVelocity) {
    Build([](PoseNodeFollower& f) {
        f.setMaxYMagnitude = true;
        f.maxYMagnitude = 3.0f;
        f.freezeX = true;
    });
    // Far away on both axes, so that the damping asks for more than 3 units per second upward and
    // for movement along x, which the freeze must ignore.
    input->transform().SetPosition({5, 10, 0});
    body->SetVelocity({0.5f, 0.0f});
    for (int i = 0; i < 30; ++i) {
        test.RunFrames(1);
        // Checked after each frame, since a limit broken only during the acceleration would not
        // show in the final state. The margin covers float rounding.
        ASSERT_LE(std::abs(body->velocity().y), 3.0f + 1e-4f);
        ASSERT_FLOAT_EQ(body->velocity().x, 0.5f);
    }
    // Guards against passing by standing still: the limited body must still climb.
    EXPECT_GT(follower->transform().position().y, 1.0f);
}

TEST_F(PoseNodeFollowerSceneTest, BoundariesRemapAndGridShapeTheTarget) {
    Build([](PoseNodeFollower& f) {
        // The values reveal the order of the steps: remapping before the clamp would turn x = 1
        // into 2 and cut it to 0.5, not give 1.
        f.setBoundary = true;
        f.minBoundary = {-0.5f, 0.0f, 0.0f};
        f.maxBoundary = {0.5f, 10.0f, 0.0f};
        f.remapper = true;
        f.distanceMultiplier = {2.0f, 1.0f, 1.0f};
        f.offset = {0.0f, 0.25f, 0.0f};
        f.snapToGrid = true;
        f.gridSize = 0.5f;
    });
    test.RunFrames(60);
    // x: 1 clamped to 0.5, doubled to 1; y: 2 + 0.25 = 2.25, snapped to 2 (4.5 rounds to 4).
    EXPECT_NEAR(follower->transform().position().x, 1.0f, 0.01f);
    // Rounding halves away from zero would settle at 2.5 here.
    EXPECT_NEAR(follower->transform().position().y, 2.0f, 0.01f);
}

// Four followers search the same scene: two succeed, and two fail for different reasons, each with
// its own message.
TEST(PoseNodeFollowerFindTest, FindsItsNodeThroughThePlayersPoseFollowerOrSaysWhy) {
    engine::testing::TestEngine test;
    PoseNodeFollower* nose = nullptr;
    PoseNodeFollower* hand = nullptr;
    PoseNodeFollower* playerTwo = nullptr;
    PoseNodeFollower* wrongKey = nullptr;
    engine::GameObject* noseNode = nullptr;
    engine::GameObject* handTarget = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& player = scene.CreateGameObject("Player");
        PoseFollower& poseFollower = player.AddComponent<PoseFollower>();
        noseNode = &engine::GameObject::Create("Nose", &player);
        // Carries Player1 as well, which shows that the wrongKey follower fails because of the
        // key's kind and not for want of an object with that label.
        noseNode->AddComponent<CustomLabel>().labels = {Key::Nose, Key::Player1};
        poseFollower.poseNodes = {noseNode};
        // Two levels below the PoseFollower's object, so the hand search has to recurse; both the
        // name and the label must match.
        handTarget = &engine::GameObject::Create("Target", noseNode);
        handTarget->AddComponent<CustomLabel>().labels = {Key::LeftHand};
        auto make = [&](Agent agent, Key key) {
            engine::GameObject& object = scene.CreateGameObject("follower");
            PoseNodeFollower& f = object.AddComponent<PoseNodeFollower>();
            f.automaticallyFindInputNode = true;
            f.player = agent;
            f.key = key;
            return &f;
        };
        nose = make(Agent::PlayerOne, Key::Nose);
        hand = make(Agent::PlayerOne, Key::LeftHand);
        playerTwo = make(Agent::PlayerTwo, Key::Nose);
        wrongKey = make(Agent::PlayerOne, Key::Player1);
    });
    // The search happens in OnStarted, which this first frame triggers.
    test.RunFrames(1);
    EXPECT_EQ(nose->inputNodeGO.get(), noseNode);
    EXPECT_EQ(hand->inputNodeGO.get(), handTarget);
    // No PoseFollower has player two's index, so the search stops before it looks at the key.
    EXPECT_EQ(playerTwo->inputNodeGO.get(), nullptr);
    EXPECT_EQ(wrongKey->inputNodeGO.get(), nullptr);
    // Exactly one: the wrongKey follower does find a PoseFollower and must log only the other
    // error.
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, PoseNodeFollower::kNoPoseFollowerError), 1);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Unable to find input GO for Pose Node: Player1 in scene"), 1);
}

// Wrist-to-hip distance of player one in a 256 x 144 frame at `ppi`; nose-chest gives 50 in at 2 ppi.
std::shared_ptr<Lumo::PoseDetection> WristAbove(int wristAboveHipPixels, double ppi = 2.0) {
    auto pose = std::make_shared<P>();
    pose->pixelsPerInch = ppi;
    auto set = [&](int index, int x, int y) {
        pose->nodes[static_cast<size_t>(index)]->x = x;
        pose->nodes[static_cast<size_t>(index)]->y = y;
        pose->nodes[static_cast<size_t>(index)]->isDetected = true;
        pose->nodes[static_cast<size_t>(index)]->confidence = 1.0f;
    };
    set(P::kNoseNodeIndex, 60, 20);
    set(P::kChestNodeIndex, 60, 30);
    set(P::kLeftHipNodeIndex, 66, 100);
    set(P::kLeftWristNodeIndex, 70, 100 - wristAboveHipPixels);
    auto detection = std::make_shared<Lumo::PoseDetection>();
    detection->frameSize = {256, 144};
    detection->playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{
        std::make_shared<Lumo::PlayerPose>(pose, 0.0, 0)};
    return detection;
}

// Follows one measurement from pixels to the final position; the steps build on each other,
// because the estimated height and the last offset persist between detections.
TEST(RemappedRelativePositionOffsetFollowerTest, TheWristsHeightAboveTheHipMovesTheObject) {
    engine::testing::TestEngine test;
    Lumo::CvDetectionManager* manager = nullptr;
    RemappedRelativePositionOffsetFollower* follower = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
        // The follower still finds the manager on an inactive object, because it passes true to
        // the search.
        tracking.SetActive(false);
        manager = &tracking.AddComponent<Lumo::CvDetectionManager>();
        engine::GameObject& anchor = PoseNodeFollowersAt(scene, "anchor", {1, 1, 0});
        engine::GameObject& object = PoseNodeFollowersAt(scene, "follower", {1, 1, 0});
        Weightless(object);
        follower = &object.AddComponent<RemappedRelativePositionOffsetFollower>();
        follower->anchorTransform = &anchor;
        follower->referenceNodeKeys = {{Key::LeftHip}};
        follower->relativeNodeKeys = {{Key::LeftWrist}};
        follower->measurementDirection = MeasurementDirection::Vertical;
        follower->ratioOfHeightRange = {0.0f, 0.5f};
        follower->remapMovementToVertical = true;
        follower->verticalRemapBounds = {0.0f, 4.0f};
    });
    // The follower subscribes in this frame; a detection sent earlier would not reach it.
    test.RunFrames(1);
    manager->capturePoseDetection.Invoke(WristAbove(20));
    EXPECT_FLOAT_EQ(follower->estimatedHeightInInch, 50.0f);
    // Measured from the frame that gave the height: 10 in = 0.2 heights of the range 0..0.5.
    EXPECT_NEAR(follower->offsetFromReferenceTransform.y, 1.6f, 1e-4f);
    manager->capturePoseDetection.Invoke(WristAbove(80));  // 40 in: clamped to 0.5
    EXPECT_NEAR(follower->offsetFromReferenceTransform.y, 4.0f, 1e-4f);
    // If accepted, 20 pixels at 4.5 per inch would be about 4.4 inches and an offset near 0.71, so
    // an unchanged 4.0 proves the rejection.
    manager->capturePoseDetection.Invoke(WristAbove(20, 4.5));  // too close to the camera
    EXPECT_NEAR(follower->offsetFromReferenceTransform.y, 4.0f, 1e-4f);
    test.RunFrames(60);
    // The anchor's y of 1 plus the offset of 4.
    EXPECT_NEAR(follower->transform().position().y, 5.0f, 0.01f);

    // The clamped ratio 0.5 is mirrored in 0 to 0.5 to become 0, the lower bound.
    follower->inverseRemapVertical = true;
    manager->capturePoseDetection.Invoke(WristAbove(80));
    EXPECT_NEAR(follower->offsetFromReferenceTransform.y, 0.0f, 1e-4f);
}

class RelativeTransformFlipperTest : public ::testing::Test {
protected:
    // The hand starts one unit below the chest, and the flipper keeps its defaults: vertical, no
    // cooldown, 0.5 s of waiting.
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            reference = &PoseNodeFollowersAt(scene, "chest", {0, 5, 0});
            relative = &PoseNodeFollowersAt(scene, "hand", {0, 4, 0});
            flipper = &scene.CreateGameObject("flipper").AddComponent<RelativeTransformFlipper>();
            flipper->referenceNodeTransforms = {reference};
            flipper->relativeNodeTransforms = {relative};
        });
        // Listeners are added before the first frame, which already raises the initial state.
        flipper->onRelativeNodeGreaterThan.Add([this] { events.push_back("above"); });
        flipper->onRelativeNodeLessThan.Add([this] { events.push_back("below"); });
    }
    void HandAt(float y) { relative->transform().SetPosition({0, y, 0}); }

    engine::testing::TestEngine test;
    engine::GameObject* reference = nullptr;
    engine::GameObject* relative = nullptr;
    RelativeTransformFlipper* flipper = nullptr;
    std::vector<std::string> events;
};

TEST_F(RelativeTransformFlipperTest, AFlipThatLastsEmitsOnceAndAShortOneEmitsTheReturn) {
    test.RunFrames(1, 0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"below"})) << "the first state at once";
    HandAt(6);
    // The first of these frames only detects the flip and starts the timer, so four frames amount
    // to 0.3 s of waiting.
    test.RunFrames(4, 0.1);
    EXPECT_EQ(events.size(), 1u) << "0.3 s after the flip";
    test.RunFrames(2, 0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"below", "above"})) << "0.5 s after the flip";
    test.RunFrames(10, 0.1);
    EXPECT_EQ(events.size(), 2u) << "once";

    HandAt(4);
    test.RunFrames(3, 0.1);
    // The move down was detected but not raised; coming back is a new flip that restarts the
    // timer.
    HandAt(6);  // back after 0.3 s
    test.RunFrames(4, 0.1);
    EXPECT_EQ(events.size(), 2u);
    test.RunFrames(2, 0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"below", "above", "above"})) << "the side it returned to, again";
}

// A tie is stored as 0, which the flipper also treats as not yet having a state, so it raises an
// event again on the next frame.
TEST_F(RelativeTransformFlipperTest, GroupsOnTheSameSpotRaiseLessThanEveryFrame) {
    HandAt(5);
    test.RunFrames(3, 0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"below", "below", "below"}));
    HandAt(6);
    // Leaving the tie raises the event in the first frame without the half-second wait; the other
    // seven add nothing.
    test.RunFrames(8, 0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"below", "below", "below", "above"}));
}

}  // namespace
}  // namespace Fizzmoor::Common
