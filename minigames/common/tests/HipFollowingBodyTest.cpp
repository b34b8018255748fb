/*
 * Checks that a 3D body is steered to the middle of one player's hips, using HipBottle. Build sets
 * up a detection manager, the camera input that maps pixels to world units, and a bottle with a
 * rigidbody; it has to run before Send, which uses that manager. Send makes a pose and invokes the
 * manager's event, which sets the bottle's target at once, and the frames run afterwards move the
 * body towards it. TwerkBox takes part only through its error text.
 */
#include "minigames/common/HipBottle.h"
#include "minigames/common/TwerkBox.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/physics3d/SphereCollider.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"
#include "gameruntime/camerainput/ARInputConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace Fizzmoor::Common {
namespace {

constexpr double kHipFollowingBodyFrame = 1.0 / 60.0;

// A 256 x 144 frame shown 10.8 world units high: pixel (128, 144) is the world origin and one
// pixel is 0.075 units.
class HipFollowingBodyTest : public ::testing::Test {
protected:
    void Build(Agent player, bool withInput = true) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& trackingObject = scene.CreateGameObject("CvDetectionManager");
            // The object is inactive before the manager is added, because the tests need the
            // manager only as the owner of the event that Send invokes.
            trackingObject.SetActive(false);
            manager = &trackingObject.AddComponent<Lumo::CvDetectionManager>();
            if (withInput) {
                engine::GameObject& rectObject = scene.CreateGameObject("VideoInputRect");
                auto& rect = engine::ui::RectTransform::Of(rectObject);
                // 19.2 / 256 and 10.8 / 144 are both 0.075, so one scale holds for both axes.
                rect.SetSizeDelta({19.2f, 10.8f});
                engine::GameObject& inputObject = scene.CreateGameObject("ARInputConfig");
                inputObject.SetActive(false);
                auto& input = inputObject.AddComponent<ARInputConfig>();
                input.detectionManager = manager;
                input.videoInputRect = &rect;
            }
            engine::GameObject& bottleObject = scene.CreateGameObject("Bottle");
            // Starts away from the targets in x and y, and off zero in z, so both the steering and
            // an unwanted push along z would show.
            bottleObject.transform().SetPosition({0.0f, 5.0f, 2.0f});
            body = &bottleObject.AddComponent<engine::Rigidbody>();
            // Without gravity, any velocity the body gains comes from the steering.
            body->SetUseGravity(false);
            bottleObject.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
            bottle = &bottleObject.AddComponent<HipBottle>();
            bottle->player = player;
            bottle->targetRigidbody = body;
            bottle->onFirstDetectedPoseNodes.Add([this] { ++firstDetections; });
        });
        engine.RunFrames(1, kHipFollowingBodyFrame);
    }

    // A detection whose player slot holds a pose with the hips at these pixels (none: not detected).
    void Send(int slot, std::optional<cv::Point> leftHip, std::optional<cv::Point> rightHip) {
        auto pose = std::make_shared<Lumo::Pose>();
        auto place = [](Lumo::PoseNode& node, std::optional<cv::Point> at) {
            node.isDetected = at.has_value();
            if (at) {
                node.x = at->x;
                node.y = at->y;
            }
        };
        place(pose->LeftHip(), leftHip);
        place(pose->RightHip(), rightHip);
        auto detection = std::make_shared<Lumo::PoseDetection>();
        detection->frameSize = {256, 144};
        std::vector<std::shared_ptr<Lumo::PlayerPose>> slots(2);
        // The slot must be 0 or 1. The other slot stays null, as for a player who is not in view.
        slots[size_t(slot)] = std::make_shared<Lumo::PlayerPose>(pose, 0.0, slot);
        detection->playerPoseByPlayerIndex = slots;
        manager->capturePoseDetection.Invoke(detection);
    }

    engine::testing::TestEngine engine;
    Lumo::CvDetectionManager* manager = nullptr;
    engine::Rigidbody* body = nullptr;
    HipBottle* bottle = nullptr;
    int firstDetections = 0;
};

TEST_F(HipFollowingBodyTest, TheTargetIsTheHipsMidpointInWorldUnits) {
    Build(Agent::PlayerOne);
    Send(0, cv::Point(60, 84), cv::Point(80, 84));
    ASSERT_TRUE(bottle->targetPosition.has_value());
    // The midpoint of 60 and 80 is 70, so x = -58 x 0.075 = -4.35. Pixel rows count downwards, so
    // y is measured up from the bottom row: 60 x 0.075 = 4.5.
    EXPECT_NEAR(bottle->targetPosition->x, (70.0f - 128.0f) * 0.075f, 1e-4f);
    EXPECT_NEAR(bottle->targetPosition->y, (144.0f - 84.0f) * 0.075f, 1e-4f);
    EXPECT_EQ(firstDetections, 1);
}

TEST_F(HipFollowingBodyTest, HipsThatAreNotBothUsableForThePlayerLeaveTheTargetWhereItWas) {
    struct Case {
        const char* name;
        Agent player;
        int slot;
        std::optional<cv::Point> left, right;
    };
    // Each case breaks one condition. The middle of the frame is at pixel 128, so player one needs
    // both hips left of it and player two both right of it. The straddling hips have their
    // midpoint at 127.5, still on the left, so testing the midpoint alone would wrongly accept
    // them.
    const Case cases[] = {
        {"player one's hips on the right half", Agent::PlayerOne, 0, cv::Point(150, 84), cv::Point(170, 84)},
        {"player two's hips on the left half", Agent::PlayerTwo, 1, cv::Point(60, 84), cv::Point(80, 84)},
        {"one hip straddling the middle", Agent::PlayerOne, 0, cv::Point(120, 84), cv::Point(135, 84)},
        {"only the left hip seen", Agent::PlayerOne, 0, cv::Point(60, 84), std::nullopt},
        {"only the right hip seen", Agent::PlayerTwo, 1, std::nullopt, cv::Point(180, 84)},
        {"the pose in the other player's slot", Agent::PlayerOne, 1, cv::Point(60, 84), cv::Point(80, 84)},
    };
    for (const Case& c : cases) {
        Build(c.player);
        const int slot = c.player == Agent::PlayerOne ? 0 : 1;
        // A usable pose comes first, so that a target exists to be read and kept. For player one
        // it is at (45 - 128) x 0.075 = -6.225 in x.
        Send(slot, slot == 0 ? cv::Point(40, 100) : cv::Point(200, 100), slot == 0 ? cv::Point(50, 100) : cv::Point(210, 100));
        const glm::vec3 before = *bottle->targetPosition;
        Send(c.slot, c.left, c.right);
        // Exact equality, because a rejected pose must not touch the target at all.
        EXPECT_EQ(*bottle->targetPosition, before) << c.name;
        EXPECT_EQ(firstDetections, 1) << c.name;
        // The counter belongs to the fixture, but the next Build makes a new bottle that raises
        // its event again; without the reset the next case would read 2.
        firstDetections = 0;
    }
}

TEST_F(HipFollowingBodyTest, NoUsableHipsMeansNoTargetAndNoSteering) {
    Build(Agent::PlayerTwo);
    // The right slot for player two, but the hips are on player one's half.
    Send(1, cv::Point(60, 84), cv::Point(80, 84));
    engine.RunFrames(10, kHipFollowingBodyFrame);
    EXPECT_FALSE(bottle->targetPosition.has_value());
    EXPECT_EQ(firstDetections, 0);
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
}

TEST_F(HipFollowingBodyTest, TheBodyIsSteeredOntoTheTargetInXAndYAndNeverAlongZ) {
    Build(Agent::PlayerOne);
    Send(0, cv::Point(60, 84), cv::Point(80, 84));
    // Half a second, with a fresh detection before each frame as from a live camera. The z
    // velocity is checked on each frame, since a brief push could be gone by the end.
    for (int i = 0; i < 30; ++i) {
        Send(0, cv::Point(60, 84), cv::Point(80, 84));
        engine.RunFrames(1, kHipFollowingBodyFrame);
        EXPECT_FLOAT_EQ(body->velocity().z, 0.0f);
    }
    // One event for 31 detections.
    EXPECT_EQ(firstDetections, 1) << "raised once";
    const glm::vec3 at = body->position();
    EXPECT_NEAR(at.x, bottle->targetPosition->x, 0.05f);
    EXPECT_NEAR(at.y, bottle->targetPosition->y, 0.05f);
    EXPECT_NEAR(at.z, 2.0f, 1e-4f);
    // The hips are lost: the body stays on the last target.
    Send(0, std::nullopt, std::nullopt);
    // With both hips undetected the target keeps its last value, so the body has to hold there
    // rather than drift or return.
    engine.RunFrames(20, kHipFollowingBodyFrame);
    EXPECT_NEAR(body->position().x, bottle->targetPosition->x, 0.05f);
}

TEST_F(HipFollowingBodyTest, WithoutCameraInputItLogsAndStaysInactive) {
    Build(Agent::PlayerOne, false);
    // The error is logged during Build, which runs one frame.
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, HipBottle::kNoInputError), 1);
    // The manager still exists and its event is invoked, but without the input a bottle must set
    // no target.
    Send(0, cv::Point(60, 84), cv::Point(80, 84));
    EXPECT_FALSE(bottle->targetPosition.has_value());
    // Compares the texts, not the pointers: the two components need different messages so that a
    // log shows which one lacks its input.
    EXPECT_STRNE(HipBottle::kNoInputError, TwerkBox::kNoInputError);
}

}  // namespace
}  // namespace Fizzmoor::Common
