/*
 * Drives costume pieces with hand-made poses and checks where they are placed, how they scale and
 * turn, and what they do when a player or a body node is lost. Most tests build one piece through
 * the fixture, raise detections on the manager's event and step a test clock, so no camera takes
 * part. Detections and frames are separate inputs: Raise delivers a pose at once, while RunFrames
 * advances timers, physics and animations. The fixture records the piece's lost and found events
 * as short strings, which lets a test compare their order and timing in one go.
 */
#include "buildingblocks/costumes/CostumeArt.h"
#include "buildingblocks/costumes/CostumeComponent.h"
#include "buildingblocks/costumes/CostumePartExtensions.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"
#include "gameruntime/camerainput/ARInputConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace Fizzmoor::Common {
namespace {

using Part = CostumeComponent::Part;
using Dropped = CostumeComponent::DroppedDetectionBehaviour;
using P = Lumo::Pose;
// A long step keeps the timer arithmetic readable: five frames make the half second after which a
// lost piece reacts.
constexpr double kDt = 0.1;

// World position of a pixel of the 256 x 144 frame on a picture 10.8 high.
glm::vec2 World(int x, int y) { return {(x - 128) / 144.0f * 10.8f, (144 - y) / 144.0f * 10.8f}; }

// A player-one head and body around x 60 of a 256 x 144 frame; ears level unless tilted.
std::shared_ptr<P> Body(double ppi = 4.0, int earDy = 0, int dx = 0) {
    const std::map<int, std::pair<int, int>> nodes = {
        {P::kNoseNodeIndex, {60, 30}},      {P::kChestNodeIndex, {60, 45}},     {P::kLeftEarNodeIndex, {66, 28}},
        {P::kRightShoulderNodeIndex, {50, 46}}, {P::kLeftShoulderNodeIndex, {70, 46}}, {P::kLeftWristNodeIndex, {80, 80}},
        {P::kRightWristNodeIndex, {40, 80}}, {P::kLeftKneeNodeIndex, {66, 110}}, {P::kRightKneeNodeIndex, {54, 110}},
        {P::kLeftHipNodeIndex, {65, 80}},   {P::kRightHipNodeIndex, {55, 80}},  {P::kRightEarNodeIndex, {54, 28 + earDy}}};
    auto pose = std::make_shared<P>();
    pose->pixelsPerInch = ppi;
    for (const auto& [index, pixel] : nodes) {
        Lumo::PoseNode& node = *pose->nodes[static_cast<size_t>(index)];
        node.x = pixel.first + dx;
        node.y = pixel.second;
        node.confidence = 1.0f;
        node.isDetected = true;
    }
    return pose;
}

// Player two's slot is always null. A null slotOne leaves both slots empty, which stands for a
// frame in which nobody was found.
Lumo::PoseDetection Detection(std::shared_ptr<P> slotOne, glm::vec2 frame = {256.0f, 144.0f}) {
    Lumo::PoseDetection detection;
    detection.frameSize = frame;
    detection.playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{
        slotOne ? std::make_shared<Lumo::PlayerPose>(slotOne, 0.0, 0) : nullptr, nullptr};
    return detection;
}

// One piece drawn by CostumeArt, with the scene's camera input, started.
class CostumeComponentTest : public ::testing::Test {
protected:
    // The configure callback runs inside the scene load, before the first frame, so its settings
    // are in place when the piece starts. The listeners are added after that frame. A test may
    // call Build again: manager and costume then point at the new scene's objects, but events
    // keeps its earlier entries.
    void Build(Part part, std::function<void(CostumeComponent&)> configure = {}) {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            tracking.SetActive(false);  // never starts a camera; the test raises its events
            manager = &tracking.AddComponent<Lumo::CvDetectionManager>();
            engine::GameObject& picture = scene.CreateGameObject("VideoInput");
            engine::ui::RectTransform::Of(picture).SetSizeDelta({19.2f, 10.8f});
            // The piece gets both its detection source and the picture rectangle from this
            // component; the last test in the file shows what happens without it.
            ARInputConfig& input = scene.CreateGameObject("ARInput").AddComponent<ARInputConfig>();
            input.detectionManager = manager;
            input.videoInputRect = &engine::ui::RectTransform::Of(picture);
            costume = &CostumeArt::Build(nullptr, part, Agent::PlayerOne);
            if (configure) configure(*costume);
        });
        test.RunFrames(1, kDt);
        costume->poseNotDetectedForSeconds.Add([this](float s) { events.push_back("poseLost " + Seconds(s)); });
        costume->poseRedetectedAfterSeconds.Add([this](float s) { events.push_back("poseBack " + Seconds(s)); });
        costume->nodeNotDetectedForSeconds.Add([this](float s) { events.push_back("nodeLost " + Seconds(s)); });
        costume->nodeRedetectedAfterSeconds.Add([this](float s) { events.push_back("nodeBack " + Seconds(s)); });
    }
    // Rounds to whole tenths, so 0.4 s becomes "4" and small float errors in the summed frame
    // times cannot break a string comparison.
    static std::string Seconds(float s) { return std::to_string(static_cast<int>(std::lround(s * 10))); }
    // Tests check the piece straight after this call without running a frame, so they depend on
    // the detection being handled inside Invoke.
    void Raise(std::shared_ptr<P> pose, glm::vec2 frame = {256.0f, 144.0f}) {
        manager->capturePoseDetection.Invoke(std::make_shared<Lumo::PoseDetection>(Detection(std::move(pose), frame)));
    }
    // Hiding is checked on this drawn object, not on the object that carries the component.
    engine::GameObject& Picture() { return *costume->costumeRenderer.get(); }
    engine::Rigidbody2D& Body2D() { return *costume->gameObject().GetComponent<engine::Rigidbody2D>(); }
    glm::vec2 Position() { return glm::vec2(costume->transform().position()); }

    engine::testing::TestEngine test;
    Lumo::CvDetectionManager* manager = nullptr;
    CostumeComponent* costume = nullptr;
    std::vector<std::string> events;
};

TEST_F(CostumeComponentTest, PartsTrackTheirNodesAndOnlyHeadPiecesAreMirroredForPlayerTwo) {
    // The comparison includes the order: nose, left ear, right ear for the hat, and left hip
    // before right hip.
    EXPECT_EQ(CostumePartExtensions::RequiredNodes(Part::Hat), (std::vector<int>{0, 17, 16}));
    EXPECT_EQ(CostumePartExtensions::RequiredNodes(Part::Hips), (std::vector<int>{11, 8}));
    EXPECT_EQ(CostumePartExtensions::RequiredNodes(Part::RightHandGlove), (std::vector<int>{4}));
    struct Case {
        Part part;
        Agent player;
        float xScale;
    };
    const Case cases[] = {{Part::Hat, Agent::PlayerTwo, -1}, {Part::Goggles, Agent::PlayerTwo, -1},
                          {Part::Nose, Agent::PlayerTwo, -1}, {Part::Hat, Agent::PlayerOne, 1},
                          {Part::LeftHandGlove, Agent::PlayerTwo, 1}, {Part::Chest, Agent::PlayerTwo, 1}};
    for (const Case& c : cases) {
        // The scale is read inside the load callback, so the mirroring must already be done when
        // CostumeArt::Build returns, before any frame or detection.
        test.LoadScene([&](engine::Scene&) {
            CostumeComponent& piece = CostumeArt::Build(nullptr, c.part, c.player);
            EXPECT_EQ(piece.rotationContainer->transform().localScale().x, c.xScale) << CostumeArt::PartName(c.part);
        });
    }
}

TEST_F(CostumeComponentTest, TheFirstPlacementSnapsAndLaterOnesMoveThroughTheBody) {
    Build(Part::Nose);
    Raise(Body());
    EXPECT_NEAR(Position().x, World(60, 30).x, 1e-4f);
    EXPECT_NEAR(Position().y, World(60, 30).y, 1e-4f);
    // The target is now 1.5 units to the right. The raise itself may only set a velocity; the ten
    // frames of 0.01 s that follow have to carry the piece more than 0.5 units.
    Raise(Body(4.0, 0, 20));
    EXPECT_NEAR(Position().x, World(60, 30).x, 1e-4f) << "the position is left to physics";
    EXPECT_GT(Body2D().velocity().x, 0.0f);
    test.RunFrames(10, kDt / 10);
    EXPECT_GT(Position().x, World(60, 30).x + 0.5f);
}

TEST_F(CostumeComponentTest, PicturesSitOffsetAboveTheirPointAndScaleWithPixelsPerInch) {
    Build(Part::Hat, [](CostumeComponent& c) {
        auto config = std::make_shared<CostumeHatConfig>();
        // With a curve whose value equals its time, the picture's scale shows directly which time
        // the piece looked up.
        config->expectedPpiScaling = ScalingCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});  // scale = t
        c.hatConfig = config;
    });
    Raise(Body(6.0));
    // 4 inches at 6 ppi = 24 px above the ear midpoint (60, 28).
    EXPECT_NEAR(Picture().transform().localPosition().y, 24 / 144.0f * 10.8f, 1e-4f);
    EXPECT_NEAR(Picture().transform().localPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(Picture().transform().localScale().x, 0.25f, 1e-5f) << "expected 4, range 4, mean 6";
}

TEST(CostumeScalingTest, TheCurveIsReadAtTheNormalisedPixelsPerInch) {
    struct Case {
        float frameHeight;
        double meanPpi;
        float t;
    };
    // The expected values fit t = (expected + range - mean) / (2 * range), with expected and range
    // both 4 at height 144 and both 8 at height 288. For height 288 and mean 6 that is (8 + 8 - 6)
    // / 16 = 0.625. A mean of 20 would give -0.25, where the curve is flat at its first key, hence
    // 0.
    const Case cases[] = {{144, 4, 0.5f}, {144, 6, 0.25f}, {288, 6, 0.625f}, {288, 16, 0.0f}, {288, 20, 0.0f}, {144, 0.5, 0.9375f}};
    for (const Case& c : cases) {
        engine::testing::TestEngine test;
        CostumeComponent* piece = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& picture = scene.CreateGameObject("VideoInput");
            engine::ui::RectTransform::Of(picture).SetSizeDelta({19.2f, 10.8f});
            piece = &CostumeArt::Build(nullptr, Part::Nose, Agent::PlayerOne);
            // This scene has no ARInputConfig, so the picture rectangle is assigned by hand and
            // the detection is passed straight to HandlePoseDetection.
            piece->videoFrameTransform = &engine::ui::RectTransform::Of(picture);
            auto config = std::make_shared<CostumeNoseConfig>();
            config->expectedPpiScaling = ScalingCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
            piece->noseConfig = config;
        });
        std::shared_ptr<P> pose = Body(c.meanPpi);
        // Node positions are pixels of the frame, so they are stretched with its height to keep
        // the body at the same relative place in the picture.
        for (auto& node : pose->nodes) node->y = static_cast<int>(node->y * c.frameHeight / 144.0f);
        piece->HandlePoseDetection(Detection(pose, {256.0f, c.frameHeight}));
        EXPECT_NEAR(piece->costumeRenderer->transform().localScale().x, c.t, 1e-5f)
            << "frame " << c.frameHeight << ", mean " << c.meanPpi;
    }
}

TEST_F(CostumeComponentTest, HeadTiltTurnsTheHatAtMostSixtyDegreesOverFiveDetections) {
    Build(Part::Hat);
    // Five level detections fill the averaging window with zeros, so that the first tilted one has
    // a known weight of one fifth.
    for (int i = 0; i < 5; ++i) Raise(Body());
    auto angle = [&] { return glm::degrees(glm::roll(costume->rotationContainer->transform().rotation())); };
    EXPECT_NEAR(angle(), 0.0f, 1e-4f);
    // Ears 12 px apart horizontally, right ear 68 px lower: about 80 degrees.
    Raise(Body(4.0, 68));
    // The limit applies to each sample before averaging: 60 / 5 = 12. Averaging the raw 80 degrees
    // first would give about 16.
    EXPECT_NEAR(angle(), 12.0f, 1e-3f) << "one of five samples at the 60-degree limit";
    for (int i = 0; i < 4; ++i) Raise(Body(4.0, 68));
    EXPECT_NEAR(angle(), 60.0f, 1e-3f);
    // Five raises replace the whole window, so nothing of the earlier 60 degrees is left in the
    // mean. No frames run in between, which shows that the turn advances per detection.
    for (int i = 0; i < 5; ++i) Raise(Body(4.0, -68));
    EXPECT_NEAR(angle(), -60.0f, 1e-3f) << "the other way";
}

TEST_F(CostumeComponentTest, AFadePieceHidesHalfASecondAfterThePlayerLeftAndSnapsBack) {
    Build(Part::Nose, [](CostumeComponent& c) { c.droppedDetectionBehaviour = Dropped::Fade; });
    Raise(Body());
    // Gives the piece a speed of its own, so the next check can tell a real stop from a piece that
    // was at rest anyway.
    Body2D().SetVelocity({3.0f, 0.0f});
    Raise(nullptr);
    EXPECT_EQ(Body2D().velocity(), glm::vec2(0.0f)) << "stopped at each lost detection";
    test.RunFrames(4, kDt);
    Raise(nullptr);
    EXPECT_TRUE(Picture().activeSelf()) << "0.4 s";
    test.RunFrames(1, kDt);
    Raise(nullptr);
    EXPECT_FALSE(Picture().activeSelf()) << "0.5 s";
    // The time counts from the first lost detection, which therefore reports 0. While the whole
    // pose is missing only the pose event is raised, although the node timer runs too and reports
    // once the player is back.
    EXPECT_EQ(events, (std::vector<std::string>{"poseLost 0", "poseLost 4", "poseLost 5"}));
    events.clear();

    test.RunFrames(3, kDt);
    Raise(Body(4.0, 0, 30));
    EXPECT_TRUE(Picture().activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"poseBack 8", "nodeBack 8"})) << "a lost pose ran both timers";
    EXPECT_NEAR(Position().x, World(90, 30).x, 1e-4f) << "snapped, not smoothed";
}

TEST_F(CostumeComponentTest, AGravityPieceFallsAndAFrozenPieceGlidesBack) {
    Build(Part::Chest, [](CostumeComponent& c) { c.droppedDetectionBehaviour = Dropped::EnableGravity; });
    Raise(Body());
    Raise(nullptr);
    EXPECT_EQ(Body2D().gravityScale(), 0.0f);
    // Gravity stays off at the first lost detection and switches on once the loss has lasted 0.5
    // s; a returning pose must clear it again, or the piece would keep falling while it follows
    // the player.
    test.RunFrames(5, kDt);
    Raise(nullptr);
    EXPECT_EQ(Body2D().gravityScale(), 20.0f);
    Raise(Body());
    EXPECT_EQ(Body2D().gravityScale(), 0.0f);

    Build(Part::Chest);  // FreezeInPlace
    Raise(Body());
    Raise(nullptr);
    test.RunFrames(6, kDt);
    Raise(Body(4.0, 0, 30));
    EXPECT_NEAR(Position().x, World(60, 45).x, 1e-4f) << "not snapped: it glides from where it froze";
    EXPECT_GT(Body2D().velocity().x, 0.0f);
}

TEST_F(CostumeComponentTest, ANodeOnTheOtherPlayersHalfCountsAsLost) {
    Build(Part::Hat, [](CostumeComponent& c) { c.droppedDetectionBehaviour = Dropped::Fade; });
    Raise(Body());
    // The nose and right ear stay valid here, so this also shows that one bad node out of the
    // hat's three is enough. The pose itself is still present, which is why node events appear and
    // no pose events.
    std::shared_ptr<P> pose = Body();
    pose->LeftEar().x = 200;  // on player two's half
    Raise(pose);
    test.RunFrames(5, kDt);
    Raise(pose);
    EXPECT_EQ(events, (std::vector<std::string>{"nodeLost 0", "nodeLost 5"}));
    EXPECT_FALSE(Picture().activeSelf()) << "a piece without its body node hides";
    Raise(Body());
    EXPECT_TRUE(Picture().activeSelf()) << "and comes back";
    EXPECT_EQ(events.back(), "nodeBack 5");
}

TEST_F(CostumeComponentTest, BadPosesCountAsLostAndNeverCrash) {
    Build(Part::LeftHandGlove, [](CostumeComponent& c) { c.droppedDetectionBehaviour = Dropped::Fade; });
    Raise(Body());
    const glm::vec2 placed = Position();
    // The NaN and zero pixels per inch come with otherwise good nodes, so the scale alone has to
    // disqualify them. No frame runs during this test, so the fade delay never elapses and the
    // last checks look at a piece that is still placed.
    Raise(Body(std::numeric_limits<double>::quiet_NaN()));
    Raise(Body(0.0));
    Raise(std::make_shared<P>());  // nothing detected
    manager->capturePoseDetection.Invoke(std::make_shared<Lumo::PoseDetection>());  // no slots at all
    manager->capturePoseDetection.Invoke(nullptr);
    // Five bad inputs produce four events in total.
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(Position(), placed);
    EXPECT_TRUE(std::isfinite(Picture().transform().localScale().x));
}

TEST_F(CostumeComponentTest, EarsOnOnePointTurnNothingAndStayFinite) {
    Build(Part::Hat);
    std::shared_ptr<P> pose = Body();
    pose->RightEar().x = pose->LeftEar().x;  // a zero-length ear line
    pose->RightEar().y = pose->LeftEar().y;
    Raise(pose);
    // The second raise covers the path for a piece that is already placed, since the first one
    // only snaps. Normalizing a zero-length line would give NaN, which would then spread into the
    // rotation and position.
    Raise(pose);
    const glm::quat rotation = costume->rotationContainer->transform().rotation();
    EXPECT_NEAR(glm::degrees(glm::roll(rotation)), 0.0f, 1e-4f);
    EXPECT_TRUE(std::isfinite(Position().x) && std::isfinite(Position().y));
}

TEST_F(CostumeComponentTest, ClampingKeepsThePieceInItsRange) {
    // Two separate pieces check the two kinds of limit: fixed bounds first, then a range derived
    // from the player's own half. There player one's half ends at x 0, so a margin of 1 puts the
    // upper limit at -1.
    Build(Part::Nose, [](CostumeComponent& c) {
        c.clampX = true;
        c.minX = -2.0f;
        c.maxX = 2.0f;
    });
    Raise(Body(4.0, 0, -68));  // nose at x -8.6
    EXPECT_NEAR(Position().x, -2.0f, 1e-5f);
    Build(Part::Nose, [](CostumeComponent& c) {
        c.clampToPlayerIndexDefault = true;
        c.margins = {1.0f, 1.0f};
    });
    Raise(Body(4.0, 0, 60));  // nose at world x -0.6, inside the margin of the centre line
    EXPECT_NEAR(Position().x, -1.0f, 1e-5f);
}

TEST_F(CostumeComponentTest, TheMovingAveragePlacementIgnoresSmallMoves) {
    Build(Part::Nose, [](CostumeComponent& c) { c.useVelocity = false; });
    Raise(Body());  // snapped by the pending entry
    const glm::vec2 start = Position();
    Raise(Body(4.0, 0, 1));  // 0.075 units: the mean moves 0.04
    EXPECT_EQ(Position(), start);
    // The numbers fit a mean of two positions: (0 + 0.075) / 2 = 0.0375 is too small to act on,
    // and (0.075 + 0.3) / 2 = 0.1875 passes the 0.15 checked here. A mean of all three would be
    // 0.125 and fail.
    Raise(Body(4.0, 0, 4));
    EXPECT_GT(Position().x, start.x + 0.15f);
}

TEST_F(CostumeComponentTest, APunchInPieceShowsAtTenTimesAndShrinksInAFifthOfASecond) {
    engine::CircleCollider2D* collider = nullptr;
    Build(Part::Hat, [&](CostumeComponent& c) {
        c.entryAnimation = CostumeComponent::InitialEntryAnimation::PunchIn;
        collider = &c.gameObject().AddComponent<engine::CircleCollider2D>();
        c.attachedCollider = collider;
    });
    EXPECT_FALSE(Picture().activeSelf()) << "hidden until its entry";
    EXPECT_FALSE(collider->enabled());
    Raise(Body());
    EXPECT_TRUE(Picture().activeSelf());
    EXPECT_TRUE(collider->enabled());
    EXPECT_EQ(costume->transform().localScale(), glm::vec3(10.0f, 10.0f, 1.0f));
    // Steps of 0.01 s stop halfway through the 0.2 s shrink, where the scale must lie strictly
    // between its two ends.
    test.RunFrames(10, 0.01);
    EXPECT_LT(costume->transform().localScale().x, 9.0f) << "shrinking";
    EXPECT_GT(costume->transform().localScale().x, 1.0f);
    // Brings the total to 0.81 s, which leaves room for the 0.2 s shrink and a 0.5 s punch before
    // the scale must have settled at 1.
    test.RunFrames(71, 0.01);
    EXPECT_NEAR(costume->transform().localScale().x, 1.0f, 1e-4f);
}

TEST(CostumeComponentInertTest, WithoutCameraInputItSaysSoAndStaysInert) {
    engine::testing::TestEngine test;
    CostumeComponent* piece = nullptr;
    // The scene holds nothing but the piece. One frame is enough for it to look for its input, and
    // the error must be logged exactly once.
    test.LoadScene([&](engine::Scene&) { piece = &CostumeArt::Build(nullptr, Part::Hat, Agent::PlayerOne); });
    test.RunFrames(1);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, CostumeComponent::kNoARInputError), 1);
    EXPECT_EQ(piece->cvDetectionManager.get(), nullptr);
}

}  // namespace
}  // namespace Fizzmoor::Common
