/*
 * Checks how detections measured in frame pixels end up as world positions on a picture rectangle,
 * for pose nodes, hand boxes, balls, lines of nodes and palms. The scene tests call Load first,
 * which builds a manager, a picture and the follower under test, and then invoke the manager's
 * capture events by hand in place of real tracking. What the follower did is read back from its
 * transform, its line or its fields. With a 256x144 frame on a 1280x720 picture one pixel is 5
 * world units, and y changes sign because pixels count downwards. Hiding is tested by running
 * frames of a fixed length between detections.
 */
#include <limits>

#include <gtest/gtest.h>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/hands/PalmDetection.h"
#include "bodytracking/world/DetectorGameWorldUtils.h"
#include "bodytracking/world/InGamePalmFollower.h"
#include "bodytracking/world/InGamePoseLineFollower.h"
#include "bodytracking/world/InGameBallFlowFollower.h"
#include "bodytracking/world/InGamePoseNodeFollower.h"
#include "bodytracking/ball/BallFlowDetection.h"
#include "engine/time/Time.h"
#include "bodytracking/world/InGamePoseUtils.h"
#include "bodytracking/world/tests/WorldTestScene.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"

namespace Lumo {
namespace {

using testing::Detection;
using testing::Figure;

// Compares each axis within 0.001, because the scaling from pixels to world units runs in floating
// point.
void DetectorGameWorldExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

// A scene with a detection manager that never starts and a 1280x720 picture rectangle.
class WorldSceneTest : public ::testing::Test {
protected:
    template <class Build>
    void Load(Build build) {
        // The manager and the rectangle are stored before the build callback runs, so the callback
        // can wire its follower to them.
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            // Switched off before the component is added; in the other order the manager would
            // join an active object.
            tracking.SetActive(false);
            manager = &tracking.AddComponent<CvDetectionManager>();
            engine::GameObject& picture = scene.CreateGameObject("picture");
            rect = &engine::ui::RectTransform::Of(picture);
            rect->SetSizeDelta({1280, 720});
            build(scene);
        });
        // One frame passes before a test goes on, so its first checks see the scene after
        // start-up, for example a follower already hidden by hideOnStart.
        test.RunFrames(1);
    }

    engine::testing::TestEngine test;
    CvDetectionManager* manager = nullptr;
    engine::ui::RectTransform* rect = nullptr;
};

TEST_F(WorldSceneTest, FrameCornersAndCentreMapOntoThePictureForBothMirrorSettings) {
    Load([](engine::Scene&) {});
    struct Case {
        glm::vec2 pixel;
        glm::vec3 world;
    };
    // Worked for pixel (256, 0): x = (256 / 256 - 0.5) * 1280 = 640 and y = -(0 / 144 - 0.5) * 720
    // = 360, the top right corner.
    const Case cases[] = {{{128, 72}, {0, 0, 0}},       {{0, 0}, {-640, 360, 0}}, {{256, 144}, {640, -360, 0}},
                          {{256, 0}, {640, 360, 0}},    {{0, 144}, {-640, -360, 0}}};
    // The process frame is already mirrored like the picture: the rectangle's mirrored x scale does
    // not enter the mapping.
    for (float mirror : {1.0f, -1.0f}) {
        rect->transform().SetLocalScale({mirror, 1, 1});
        for (const Case& c : cases) {
            EXPECT_EQ(DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace(*rect, c.pixel, {256, 144}), c.world)
                << c.pixel.x << "," << c.pixel.y << " mirror " << mirror;
        }
    }
    rect->transform().SetLocalScale({1, 1, 1});
    rect->transform().SetPosition({100, -50, 7});
    // The rectangle's position is added to the mapped corner: (-640 + 100, 360 - 50, 7).
    EXPECT_EQ(DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace(*rect, {0, 0}, {256, 144}), glm::vec3(-540, 310, 7));
    // Depth in pixels of the frame height, scaled like y, plus the offset.
    EXPECT_EQ(DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace3d(*rect, {128, 72, 72}, {256, 144}, 2),
              glm::vec3(100, -50, 7 + 360 + 2));
    EXPECT_FALSE(DetectorGameWorldUtils::IsUsableFrameSize({0, 144}));
    // NaN needs its own case beside zero: ordered comparisons with NaN are false, so a check
    // written as "size <= 0" would let it through.
    EXPECT_FALSE(DetectorGameWorldUtils::IsUsableFrameSize({256, std::numeric_limits<float>::quiet_NaN()}));
    EXPECT_TRUE(DetectorGameWorldUtils::IsUsableFrameSize({256, 144}));
}

TEST(InGamePoseUtilsTest, NodesAndHandBoxes) {
    auto pose = Figure({100, 50});
    // A depth other than zero shows that a classic node's z is passed on, while the point from a
    // hand box is expected at z 0.
    pose->nodes[Pose::kLeftWristNodeIndex]->z = 12;
    pose->nodes[Pose::kRightWristNodeIndex]->isDetected = false;
    (*pose->handBoxes)[Pose::kRightIndex] = std::make_shared<cv::Rect2d>(10, 20, 30, 40);
    using Type = InGamePoseUtils::PoseNodeType;
    struct Case {
        Type type;
        int32_t node;
        int32_t hand;
        bool found;
        glm::vec3 point;
    };
    // Found points are the left wrist as set by Figure and the centre of the right hand box, (10 +
    // 30 / 2, 20 + 40 / 2) = (25, 40). The remaining rows must report not found together with a
    // zero point: an undetected node, node index 18, a hand without a box, hand index 2 and a type
    // outside the enumeration.
    const Case cases[] = {{Type::Classic, Pose::kLeftWristNodeIndex, 0, true, {180, 150, 12}},
                          {Type::Classic, Pose::kRightWristNodeIndex, 0, false, {0, 0, 0}},
                          {Type::Classic, 18, 0, false, {0, 0, 0}},
                          {Type::Hand, 0, Pose::kRightIndex, true, {25, 40, 0}},
                          {Type::Hand, 0, Pose::kLeftIndex, false, {0, 0, 0}},
                          {Type::Hand, 0, 2, false, {0, 0, 0}},
                          {Type(7), 0, 0, false, {0, 0, 0}}};
    for (const Case& c : cases) {
        const auto [point, found] = InGamePoseUtils::GetNodePt3d(*pose, c.type, c.node, c.hand);
        EXPECT_EQ(found, c.found) << int(c.type) << " " << c.node << " " << c.hand;
        EXPECT_EQ(point, c.point) << int(c.type) << " " << c.node << " " << c.hand;
    }
}

TEST_F(WorldSceneTest, NodeFollowerHidesHalfASecondAfterItsNodeIsLostAndReturnsAtOnce) {
    InGamePoseNodeFollower* follower = nullptr;
    Load([&](engine::Scene& scene) {
        follower = &scene.CreateGameObject("hand").AddComponent<InGamePoseNodeFollower>();
        follower->frameRectTransform = rect;
        follower->cvDetectionManager = manager;
        follower->nodeIndex = Pose::kLeftWristNodeIndex;
        // Index 1 is the second slot of a detection, which is why the poses below come after a
        // null first slot.
        follower->playerIndex = 1;
        follower->hideOnStart = true;
        follower->zOffset = 3;
    });
    engine::GameObject& object = follower->gameObject();
    EXPECT_FALSE(object.activeSelf()) << "hidden on start";
    // Figure puts the left wrist 80 pixels right of and 100 below its argument, here at (180,
    // 150), which maps to x = 900 - 640 = 260 and y = 360 - 750 = -390.
    auto pose = Figure({100, 50});
    pose->LeftWrist().z = 50;
    manager->capturePoseDetection.Invoke(Detection({nullptr, pose}));
    EXPECT_TRUE(object.activeSelf());
    // Left wrist at (180, 150): z off the plane only by the offset while useZ is off.
    DetectorGameWorldExpectNear(object.transform().position(), {260, -390, 3});
    follower->useZ = true;
    manager->capturePoseDetection.Invoke(Detection({nullptr, pose}));
    // The node's depth of 50 pixels is scaled by the frame height like y, giving 250, and the
    // offset of 3 comes on top.
    EXPECT_FLOAT_EQ(object.transform().position().z, 50.0f / 144 * 720 + 3);

    const glm::vec3 kept = object.transform().position();
    auto lost = Figure({20, 20});
    lost->LeftWrist().isDetected = false;
    // These 0.3 s already count towards hiding. Neither of the next two detections restarts the
    // time, since one has an undetected wrist and the other has nothing in slot 1.
    test.RunFrames(6, 0.05);
    manager->capturePoseDetection.Invoke(Detection({nullptr, lost}));
    manager->capturePoseDetection.Invoke(Detection({Figure({30, 30})}));  // only the other slot
    test.RunFrames(3, 0.05);  // 0.45 s after the hit
    EXPECT_TRUE(object.activeSelf());
    EXPECT_EQ(object.transform().position(), kept);
    // Two more frames bring the time since the last hit to 0.55 s, past the half second.
    test.RunFrames(2, 0.05);
    EXPECT_FALSE(object.activeSelf());
    manager->capturePoseDetection.Invoke(Detection({nullptr, pose}));
    EXPECT_TRUE(object.activeSelf()) << "an inactive follower still hears detections";
    // A frame without a size is warned about and moves nothing.
    object.transform().SetPosition({1, 2, 3});
    // The pose itself is good and would move the object away from (1, 2, 3), so an unchanged
    // position can be put down to the frame size.
    manager->capturePoseDetection.Invoke(Detection({nullptr, pose}, {0, 0}));
    EXPECT_EQ(object.transform().position(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(test.log().Contains("pose frame of size 0x0 ignored"));
}

TEST_F(WorldSceneTest, BallFollowerSitsOnTheLatestSightingAndHidesHalfASecondAfterIt) {
    InGameBallFlowFollower* follower = nullptr;
    Load([&](engine::Scene& scene) {
        follower = &scene.CreateGameObject("ball").AddComponent<InGameBallFlowFollower>();
        follower->frameRectTransform = rect;
        follower->cvDetectionManager = manager;
    });
    engine::GameObject& object = follower->gameObject();
    // A position that no sighting below maps to, so a wrong move in the two empty cases would
    // show.
    object.transform().SetPosition({1, 2, 3});
    BallFlowDetection none;
    none.frameSize = {256, 144};
    manager->captureBallFlowDetection.Invoke(none);
    EXPECT_EQ(object.transform().position(), glm::vec3(1, 2, 3)) << "no ball flow: nothing";
    // The flow now exists but holds no items, a separate case from having no flow: there is no
    // latest item to read.
    none.majorBallFlow = ObjectFlow();
    manager->captureBallFlowDetection.Invoke(none);
    EXPECT_EQ(object.transform().position(), glm::vec3(1, 2, 3)) << "a flow without items: nothing";

    BallFlowDetection seen = none;
    ObjectFlowItem older;
    // The older sighting has its centre at (20, 20), which would map to (-540, 260). The position
    // expected below therefore proves that the later item was used.
    older.frameTime = engine::Time::realtimeSinceStartup() - 0.2;
    older.detection.rect = cv::Rect2d(10, 10, 20, 20);
    seen.majorBallFlow->AddItem(older);
    ObjectFlowItem latest;
    latest.frameTime = engine::Time::realtimeSinceStartup();
    latest.detection.rect = cv::Rect2d(90, 40, 20, 20);  // centre (100, 50) of the 256x144 frame
    seen.majorBallFlow->AddItem(latest);
    manager->captureBallFlowDetection.Invoke(seen);
    // The centre (100, 50) maps to x = 500 - 640 = -140 and y = 360 - 250 = 110.
    DetectorGameWorldExpectNear(object.transform().position(), {-140, 110, 0});
    EXPECT_DOUBLE_EQ(follower->lastValidItemFrameTime, latest.frameTime);
    test.RunFrames(9, 0.05);
    EXPECT_TRUE(object.activeSelf()) << "0.45 s after the sighting";
    test.RunFrames(2, 0.05);
    EXPECT_FALSE(object.activeSelf());
    // The same detection is sent again with its frameTime unchanged, and the object must still
    // show as soon as it arrives.
    manager->captureBallFlowDetection.Invoke(seen);
    EXPECT_TRUE(object.activeSelf()) << "back at the next sighting";
}

TEST_F(WorldSceneTest, LineFollowerStopsAtTheFirstMissingPoint) {
    InGamePoseLineFollower* follower = nullptr;
    engine::LineRenderer* line = nullptr;
    Load([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("arm");
        line = &object.AddComponent<engine::LineRenderer>();
        follower = &object.AddComponent<InGamePoseLineFollower>();
        follower->frameRectTransform = rect;
        follower->cvDetectionManager = manager;
        follower->lineRenderer = line;
        using Type = InGamePoseUtils::PoseNodeType;
        // The order matters: the line is drawn through these points in sequence and is cut at the
        // first one not found.
        follower->checkPoints = {{Type::Classic, Pose::kLeftShoulderNodeIndex, 0},
                                 {Type::Classic, Pose::kLeftElbowNodeIndex, 0},
                                 {Type::Classic, Pose::kLeftWristNodeIndex, 0},
                                 {Type::Hand, 0, Pose::kLeftIndex}};
    });
    auto pose = Figure({128, 72});
    (*pose->handBoxes)[Pose::kLeftIndex] = std::make_shared<cv::Rect2d>(200, 100, 20, 20);
    manager->capturePoseDetection.Invoke(Detection({pose}));
    EXPECT_EQ(line->positionCount(), 4);
    // The pose is shared with the detection by pointer, so changing it here is enough for the next
    // Invoke to carry the loss.
    pose->LeftWrist().isDetected = false;
    manager->capturePoseDetection.Invoke(Detection({pose}));
    ASSERT_EQ(line->positionCount(), 2) << "the hand box after the lost wrist is not drawn";
    // The shoulder at (188, 72) and the elbow at (198, 122) are what remains before the gap.
    DetectorGameWorldExpectNear(line->positions[0], {300, 0, 0});
    DetectorGameWorldExpectNear(line->positions[1], {350, -250, 0});
    pose->LeftShoulder().isDetected = false;
    manager->capturePoseDetection.Invoke(Detection({pose}));
    // With the first point gone the line is empty, although the elbow behind it is still detected.
    EXPECT_EQ(line->positionCount(), 0);
}

TEST_F(WorldSceneTest, PalmFollowerTakesItsPalmOfTheList) {
    InGamePalmFollower* follower = nullptr;
    Load([&](engine::Scene& scene) {
        follower = &scene.CreateGameObject("palm").AddComponent<InGamePalmFollower>();
        follower->frameRectTransform = rect;
        follower->cvDetectionManager = manager;
        // The index counts from zero, so this follower needs a detection with at least two palms.
        follower->palmIdx = 1;
        follower->angleOffset = 10;
    });
    std::vector<glm::vec3> positions;
    follower->onPositionUpdate.Add([&](const glm::vec3& p) { positions.push_back(p); });
    PalmInstance palm;
    palm.box = cv::Rect(100, 60, 20, 20);
    palm.keypoints[0] = {110, 80};
    palm.keypoints[1] = {100, 60};
    palm.keypoints[2] = {110, 60};
    palm.keypoints[4] = {120, 60};
    palm.keypoints[5] = {110, 70};
    PalmDetection detection;
    detection.frameSize = {256, 144};
    detection.palms = {palm};
    follower->transform().SetPosition({5, 5, 5});
    manager->capturePalmDetection.Invoke(detection);
    EXPECT_TRUE(positions.empty()) << "a single palm: palm 1 is not there";
    EXPECT_EQ(follower->transform().position(), glm::vec3(5, 5, 5));
    EXPECT_GE(follower->timeSinceLastDetection, 0);

    // The copy keeps the keypoints and changes the box alone, so position and angle are seen to
    // come from different data: the box centre is (128, 72), while the keypoints still lie around
    // (110, 70).
    PalmInstance second = palm;
    second.box = cv::Rect(118, 62, 20, 20);
    detection.palms = {palm, second};
    manager->capturePalmDetection.Invoke(detection);
    // Exactly one update in total: the detection with the missing palm raised none.
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0], glm::vec3(0, 0, 0)) << "the second palm's centre is the frame's centre";
    EXPECT_EQ(follower->timeSinceLastDetection, 0);
    EXPECT_EQ(follower->boundingBox, cv::Rect2f(118, 62, 20, 20));
    // Keypoint 2 straight above keypoint 5: pointing up, 90 degrees; turned by the offset.
    EXPECT_NEAR(follower->orientationAngle, 90, 1e-4);
    EXPECT_NEAR(follower->transform().eulerAngles().z, 100, 1e-3);
    // max(|k4-k1|/5, |k0-k4|/8, |k1-k0|/9) = max(4, 2.80, 2.48) = 4.
    EXPECT_FLOAT_EQ(follower->depth, 25);
}

}  // namespace
}  // namespace Lumo
