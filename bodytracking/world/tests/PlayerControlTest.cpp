/*
 * Checks the controls pinned to a player's body, knobs and sticks, from detection to placement and
 * to being turned on and off. Load builds a scene with one control wired to an inactive manager
 * and a 1280x720 picture. Step then advances time by 0.02 s and sends one pose per player slot
 * through the manager's event. The timing tests count steps against a limit of about 0.2 s without
 * a valid placement, after which a control turns off. Figure takes the chest position in pixels
 * and places the other nodes around it, and World gives the expected position.
 */
#include <gtest/gtest.h>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/world/AdvancedPlayerStick.h"
#include "bodytracking/world/PlayerCombineKnob.h"
#include "bodytracking/world/PlayerKnob.h"
#include "bodytracking/world/PlayerStick.h"
#include "bodytracking/world/tests/WorldTestScene.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/EdgeCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"

namespace Lumo {
namespace {

using testing::Detection;
using testing::Figure;

// Compares each axis within 0.001, since both sides come from floating-point scaling.
void PlayerControlExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

// World position of a pixel of the 256x144 frame on the 1280x720 picture at the origin.
glm::vec3 World(float x, float y) { return {(x / 256 - 0.5f) * 1280, -(y / 144 - 0.5f) * 720, 0}; }

class PlayerControlTest : public ::testing::Test {
protected:
    template <class T, class Setup>
    T& Load(Setup setup) {
        T* control = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            tracking.SetActive(false);
            manager = &tracking.AddComponent<CvDetectionManager>();
            engine::GameObject& picture = scene.CreateGameObject("picture");
            rect = &engine::ui::RectTransform::Of(picture);
            rect->SetSizeDelta({1280, 720});
            control = &scene.CreateGameObject("control").AddComponent<T>();
            // The manager and picture are set before the setup callback runs, so a test can
            // replace them there, as ManagerCanBeSetLater does with a null manager.
            control->cvDetectionManager = manager;
            control->videoFrameRect = rect;
            setup(scene, *control);
        });
        test.RunFrames(1);
        return *control;
    }
    // One fixed step (0.02 s) later, a detection of these slots.
    void Step(std::vector<std::shared_ptr<Pose>> slots, glm::vec2 frame = {256, 144}) {
        // Time moves before the detection arrives, so a lost pose is judged with its own step
        // already counted: five lost steps make 0.1 s.
        test.RunFrames(1, 0.02);
        manager->capturePoseDetection.Invoke(Detection(std::move(slots), frame));
    }

    engine::testing::TestEngine test;
    CvDetectionManager* manager = nullptr;
    engine::ui::RectTransform* rect = nullptr;
};

TEST_F(PlayerControlTest, KnobSitsBetweenItsNodesSizedInInchesOfTheBody) {
    PlayerKnob& knob = Load<PlayerKnob>([](engine::Scene&, PlayerKnob& k) {
        k.startNodeIndex = Pose::kLeftWristNodeIndex;
        k.endNodeIndex = Pose::kLeftElbowNodeIndex;
        // A quarter of the way from wrist to elbow: x = 180 - 0.25 * 10 = 177.5 and y = 140 - 0.25
        // * 50 = 127.5.
        k.knobRatio = 0.25f;
    });
    EXPECT_FALSE(knob.isOn);
    EXPECT_FALSE(knob.gameObject().activeSelf()) << "off after creation";
    Step({Figure({100, 40})});  // wrist (180, 140), elbow (170, 90)
    EXPECT_TRUE(knob.isOn);
    EXPECT_TRUE(knob.gameObject().activeSelf());
    PlayerControlExpectNear(knob.transform().position(), World(177.5f, 127.5f));
    // 3.75 inches at 10 pixels per inch: 37.5 pixels, 187.5 units on a picture five times the frame.
    PlayerControlExpectNear(knob.transform().localScale(), {375, 375, 1});
    // A world radius wins, with a warning on every such detection.
    knob.radiusInWorld = 20;
    Step({Figure({100, 40})});
    Step({Figure({100, 40})});
    // The scale is the diameter, so a world radius of 20 gives 40, just as 187.5 units gave 375
    // above.
    PlayerControlExpectNear(knob.transform().localScale(), {40, 40, 1});
    EXPECT_EQ(test.log().Count("The player knob has both radiusInWorld and radiusInInches defined."), 2);
}

TEST_F(PlayerControlTest, ShortLossesKeepTheControlOnAndLongerOnesTurnItOff) {
    PlayerKnob& knob = Load<PlayerKnob>([](engine::Scene&, PlayerKnob& k) {
        k.startNodeIndex = Pose::kChestNodeIndex;
        // With the same node at both ends the knob sits on the chest whatever its ratio, which
        // keeps the expected positions simple.
        k.endNodeIndex = Pose::kChestNodeIndex;
    });
    auto lost = Figure({100, 40});
    lost->Chest().isDetected = false;
    // The chest is detected in this figure; it is the zero scale passed here that makes the pose
    // unfit for placing the knob.
    auto noScale = Figure({100, 40}, 0);
    Step({Figure({100, 40})});
    for (int i = 0; i < 5; ++i) Step({lost});  // 0.1 s
    EXPECT_TRUE(knob.isOn);
    // A good placement restarts the count. Without that the 0.1 s before it and the 0.18 s after
    // it would add up to 0.28 s and turn the knob off.
    Step({Figure({100, 40})});
    for (int i = 0; i < 9; ++i) Step({noScale});  // 0.18 s
    EXPECT_TRUE(knob.isOn);
    Step({nullptr});  // 0.2 s
    // The second empty slot takes the loss to 0.22 s, so the check does not hang on how a sum of
    // exactly 0.2 s compares with the limit.
    Step({nullptr});
    EXPECT_FALSE(knob.isOn);
    EXPECT_FALSE(knob.gameObject().activeSelf());
    // Without detections nothing changes; the next placement turns it on at once.
    test.RunFrames(30, 0.02);
    Step({Figure({100, 40})});
    EXPECT_TRUE(knob.isOn);
    // A frame without a size is a lost frame, with a warning.
    for (int i = 0; i < 12; ++i) Step({Figure({100, 40})}, {0, 0});
    // Twelve steps make 0.24 s, past the limit, although the pose in them is complete.
    EXPECT_FALSE(knob.isOn);
    EXPECT_TRUE(test.log().Contains("pose frame of size 0x0 ignored"));
}

TEST_F(PlayerControlTest, InvisibleControlMovesButTurnsOffAfterTheThreshold) {
    PlayerKnob& knob = Load<PlayerKnob>([](engine::Scene&, PlayerKnob& k) {
        k.startNodeIndex = Pose::kChestNodeIndex;
        k.endNodeIndex = Pose::kChestNodeIndex;
    });
    Step({Figure({100, 40})});
    knob.SetVisible(false);
    // The figure has moved to the frame's centre, so the position check shows that placement goes
    // on while 0.18 s of invisibility add up.
    for (int i = 0; i < 9; ++i) Step({Figure({128, 72})});
    EXPECT_TRUE(knob.isOn);
    PlayerControlExpectNear(knob.transform().position(), {0, 0, 0});
    Step({Figure({128, 72})});
    // At 0.22 s the limit is passed and the knob turns off, even though its node was found in each
    // of these steps.
    Step({Figure({128, 72})});
    EXPECT_FALSE(knob.isOn);
    knob.SetVisible(true);
    // Once visible again, a single placement is enough to turn it on.
    Step({Figure({128, 72})});
    EXPECT_TRUE(knob.isOn);
}

TEST_F(PlayerControlTest, SmoothedKnobApproachesItsTarget) {
    PlayerKnob& knob = Load<PlayerKnob>([](engine::Scene&, PlayerKnob& k) {
        k.startNodeIndex = Pose::kChestNodeIndex;
        k.endNodeIndex = Pose::kChestNodeIndex;
        k.smoothTime = 0.1f;
    });
    knob.transform().SetPosition({0, 0, 0});
    Step({Figure({228, 72})});  // target x = 500
    const float first = knob.transform().position().x;
    // Strictly between start and target: the first placement neither jumps to the target nor
    // stands still, so smoothing begins at the current position.
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 500);
    // Sixty steps are 1.2 s, twelve times the smooth time, which leaves room to settle within one
    // unit.
    for (int i = 0; i < 60; ++i) Step({Figure({228, 72})});
    EXPECT_NEAR(knob.transform().position().x, 500, 1);
}

TEST_F(PlayerControlTest, CombineKnobFollowsItsOwnPlayerAtTheWeightedPoint) {
    PlayerCombineKnob& knob = Load<PlayerCombineKnob>([](engine::Scene&, PlayerCombineKnob& k) {
        k.playerIndex = 1;
        k.nodeIndexAndRatioList = {{Pose::kLeftWristNodeIndex, 0.5f}, {Pose::kRightWristNodeIndex, 0.5f}};
    });
    Step({Figure({50, 40}), Figure({150, 40})});  // player two's wrists at (70, 140) and (230, 140)
    EXPECT_TRUE(knob.isOn);
    // Half of each wrist: (0.5 * 70 + 0.5 * 230, 140) = (150, 140).
    PlayerControlExpectNear(knob.transform().position(), World(150, 140));
    Step({Figure({50, 40}), nullptr});
    PlayerControlExpectNear(knob.transform().position(), World(150, 140));  // player one never moves it
    // Ratios are used as given.
    knob.nodeIndexAndRatioList = {{Pose::kChestNodeIndex, 2.0f}};
    Step({nullptr, Figure({64, 36})});
    // Twice the chest at (64, 36) is (128, 72). If ratios were normalised to a sum of 1, the knob
    // would sit at (64, 36) instead.
    PlayerControlExpectNear(knob.transform().position(), World(128, 72));
}

TEST_F(PlayerControlTest, StickKeepsItsLastLineUntilTurnedOff) {
    engine::LineRenderer* line = nullptr;
    engine::EdgeCollider2D* edge = nullptr;
    PlayerStick& stick = Load<PlayerStick>([&](engine::Scene&, PlayerStick& s) {
        line = &s.gameObject().AddComponent<engine::LineRenderer>();
        edge = &s.gameObject().AddComponent<engine::EdgeCollider2D>();
        s.lineRenderer = line;
        s.edgeCollider2D = edge;
        s.startNodeIndex = Pose::kLeftShoulderNodeIndex;
        s.endNodeIndex = Pose::kLeftWristNodeIndex;
        s.startRatio = 0;
        s.endRatio = 2;  // beyond the wrist
    });
    Step({Figure({100, 40})});  // shoulder (160, 40), wrist (180, 140)
    ASSERT_EQ(line->positionCount(), 2);
    PlayerControlExpectNear(line->positions[0], World(160, 40));
    // Ratio 2 gives 2 * (180, 140) - (160, 40) = (200, 240). That lies below the 144-pixel frame,
    // so points are not clamped to the picture.
    PlayerControlExpectNear(line->positions[1], World(200, 240));
    ASSERT_EQ(edge->points().size(), 2u);
    EXPECT_NEAR(edge->points()[1].x, World(200, 240).x, 1e-3);
    auto lost = Figure({20, 20});
    lost->LeftWrist().isDetected = false;
    // The shoulder is still detected here but at (80, 20), so a stick that updated just one end
    // would fail the next check.
    Step({lost});
    PlayerControlExpectNear(line->positions[0], World(160, 40));
    EXPECT_TRUE(stick.isOn);
    // With the step above this makes eleven lost steps, 0.22 s.
    for (int i = 0; i < 10; ++i) Step({lost});
    EXPECT_FALSE(stick.isOn);
}

TEST_F(PlayerControlTest, AdvancedStickUsesWeightedPoints) {
    engine::LineRenderer* line = nullptr;
    Load<AdvancedPlayerStick>([&](engine::Scene&, AdvancedPlayerStick& s) {
        line = &s.gameObject().AddComponent<engine::LineRenderer>();
        s.lineRenderer = line;
        // Half of each shoulder gives the point midway between them, (100, 40), and half of each
        // hip gives (100, 100).
        s.startPointDefinition = {{Pose::kLeftShoulderNodeIndex, 0.5f}, {Pose::kRightShoulderNodeIndex, 0.5f}};
        s.endPointDefinition = {{Pose::kLeftHipNodeIndex, 0.5f}, {Pose::kRightHipNodeIndex, 0.5f}};
    });
    Step({Figure({100, 40})});
    ASSERT_EQ(line->positionCount(), 2);
    PlayerControlExpectNear(line->positions[0], World(100, 40));
    PlayerControlExpectNear(line->positions[1], World(100, 100));
}

TEST_F(PlayerControlTest, EffectKnobStaysActiveAndSwitchesItsEffectAndCollider) {
    engine::CircleCollider2D* collider = nullptr;
    engine::ParticleSystem* particles = nullptr;
    PlayerKnob& knob = Load<PlayerKnob>([&](engine::Scene&, PlayerKnob& k) {
        collider = &k.gameObject().AddComponent<engine::CircleCollider2D>();
        particles = &k.gameObject().AddComponent<engine::ParticleSystem>();
        k.collider = collider;
        k.particleSystem = particles;
        k.stopEmissionWhenTurningOff = true;
        k.startNodeIndex = Pose::kChestNodeIndex;
        k.endNodeIndex = Pose::kChestNodeIndex;
    });
    // The knob is off at this point, yet its object stays active, unlike a knob without this
    // setting; the collider is what gets disabled.
    EXPECT_TRUE(knob.gameObject().activeSelf());
    EXPECT_FALSE(collider->enabled());
    Step({Figure({100, 40})});
    EXPECT_TRUE(collider->enabled());
    EXPECT_TRUE(particles->isPlaying());
    // Eleven empty steps are 0.22 s, just past the limit.
    for (int i = 0; i < 11; ++i) Step({nullptr});
    EXPECT_FALSE(knob.isOn);
    EXPECT_FALSE(collider->enabled());
    // Emission is checked rather than playback, because turning off ends the release of new
    // particles and need not remove those already in the air.
    EXPECT_FALSE(particles->isEmitting());
    EXPECT_TRUE(knob.gameObject().activeSelf());
}

// Counts the overlaps its object's trigger sees.
class OverlapCounter : public engine::Component {
public:
    void OnOverlapBegan2D(engine::Collider2D&) override { ++began; }
    void OnOverlapEnded2D(engine::Collider2D&) override { ++ended; }
    int began = 0;
    int ended = 0;
};

TEST_F(PlayerControlTest, KnobColliderTouchesWhatTheBodyReaches) {
    OverlapCounter* zone = nullptr;
    PlayerKnob& knob = Load<PlayerKnob>([&](engine::Scene& scene, PlayerKnob& k) {
        // A kinematic body is not moved by gravity or forces, so the knob's position stays the one
        // given by its placement.
        k.gameObject().AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        // The placed knob is scaled by its diameter of 200 units, which turns the collider's
        // radius of 0.5 into 100 units.
        k.collider = &k.gameObject().AddComponent<engine::CircleCollider2D>();  // radius 0.5: art one unit across
        k.startNodeIndex = Pose::kChestNodeIndex;
        k.endNodeIndex = Pose::kChestNodeIndex;
        k.radiusInInches = 2;  // 20 pixels, 100 units
        engine::GameObject& target = scene.CreateGameObject("target");
        target.transform().SetPosition({400, 0, 0});
        auto& box = target.AddComponent<engine::BoxCollider2D>();
        box.SetIsTrigger(true);
        zone = &target.AddComponent<OverlapCounter>();
    });
    // The knob reaches x 100 here, far short of the target at 400. Several steps are run so that
    // physics has time to report an overlap if there were one.
    for (int i = 0; i < 10; ++i) Step({Figure({128, 72})});  // the knob at x 0
    EXPECT_EQ(zone->began, 0);
    // Pixel 192 maps to x = 960 - 640 = 320, and the radius of 100 carries the edge past the
    // target's centre. Staying there for ten steps must still count as one beginning.
    for (int i = 0; i < 10; ++i) Step({Figure({192, 72})});  // at x 320: reaches 420
    EXPECT_EQ(zone->began, 1);
    EXPECT_EQ(zone->ended, 0);
    // Fifteen steps are 0.3 s, which covers the time until the knob turns off and leaves a few
    // steps for the end of the overlap to be reported.
    for (int i = 0; i < 15; ++i) Step({nullptr});  // lost: turned off, the touch ends
    EXPECT_FALSE(knob.isOn);
    EXPECT_EQ(zone->ended, 1);
}

TEST_F(PlayerControlTest, ManagerCanBeSetLater) {
    PlayerKnob& knob = Load<PlayerKnob>([](engine::Scene&, PlayerKnob& k) {
        // Undoes the manager set by Load, so the knob starts without a source of detections.
        k.cvDetectionManager = nullptr;
        k.startNodeIndex = Pose::kChestNodeIndex;
        k.endNodeIndex = Pose::kChestNodeIndex;
    });
    Step({Figure({100, 40})});
    // The detection was sent, but the knob has not been given the manager yet and stays off.
    EXPECT_FALSE(knob.isOn);
    knob.SetCvDetectionManager(manager);
    Step({Figure({100, 40})});
    EXPECT_TRUE(knob.isOn);
    knob.SetCvDetectionManager(nullptr);
    // Twenty empty steps are 0.4 s, twice the limit, and would turn off a knob that still heard
    // them.
    for (int i = 0; i < 20; ++i) Step({nullptr});
    EXPECT_TRUE(knob.isOn) << "no longer listening";
}

}  // namespace
}  // namespace Lumo
