/*
 * Drives the angle calculator and the three actuators in a small test scene whose time advances in
 * fixed frames. The fixture switches gravity off and offers helpers that build the measured line,
 * a body and an animator. Calculator tests move point A, run one frame and read what the listener
 * recorded. Actuator tests hand over a target with UpdateRotation and, apart from the clamping
 * test, run frames before reading the result, because the turning happens during frames and not in
 * the call.
 */
#include "minigames/archery/ZRotationCalculator.h"
#include "minigames/archery/ZRotationRotateTowardsActuator.h"
#include "minigames/archery/ZRotationTorqueActuator.h"
#include "minigames/archery/ZRotationTransformRotationActuator.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace Fizzmoor::Archery {
namespace {

// Seconds per frame. Fifty frames make one second, so the frame counts in the tests read as times:
// 100 frames are 2 s.
constexpr double kZRotationStep = 0.02;

// A turn purely about z stores the sine of half the angle in z and the cosine in w, so atan2 gives
// half the angle and doubling restores it. At 90 degrees both are about 0.707, atan2 gives 45 and
// the result is 90. A rotation with an x or y part would give a misleading number.
float DegreesAboutZ(const glm::quat& rotation) { return glm::degrees(2.0f * std::atan2(rotation.z, rotation.w)); }

class ZRotationTest : public ::testing::Test {
protected:
    // Physics settings are shared beyond one fixture, so they are reset before gravity is set to
    // zero. The tests use the scene pointer without a check, so the load callback has to fill it
    // before a test body runs.
    ZRotationTest() {
        engine::Physics2D::ResetSettings();
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        engine.LoadScene([this](engine::Scene& loaded) { scene = &loaded; });
    }
    // Puts gravity back, so that tests running later in the same process don't inherit the zero
    // setting.
    ~ZRotationTest() override { engine::Physics2D::ResetSettings(); }

    engine::GameObject& Point(const char* name, glm::vec2 at) {
        engine::GameObject& object = scene->CreateGameObject(name);
        object.transform().SetPosition({at, 0.0f});
        return object;
    }

    // Makes a fresh pair of points and overwrites a and b, so AngleWithAAt moves the points of the
    // latest calculator. The listener appends to angles, which keeps a reported value apart from
    // no report at all.
    ZRotationCalculator& Calculator(glm::vec3 reference) {
        a = &Point("A", {1.0f, 0.0f});
        b = &Point("B", {0.0f, 0.0f});
        auto& calculator = scene->CreateGameObject("Line").AddComponent<ZRotationCalculator>();
        calculator.pointA = a;
        calculator.pointB = b;
        calculator.referenceLine = reference;
        calculator.angleListeners.push_back([this](float angle) { angles.push_back(angle); });
        return calculator;
    }

    // Compares the number of recorded angles before and after one frame. The value alone could not
    // show whether the calculator stayed silent or reported the same angle again.
    std::optional<float> AngleWithAAt(glm::vec2 at) {
        a->transform().SetPosition({at, 0.0f});
        const size_t before = angles.size();
        engine.RunFrames(1, kZRotationStep);
        if (angles.size() == before) return std::nullopt;
        return angles.back();
    }

    // The body's own gravity scale is zero too, so what turns it is the actuator under test.
    engine::Rigidbody2D& Body() {
        engine::GameObject& bow = scene->CreateGameObject("Bow");
        auto& body = bow.AddComponent<engine::Rigidbody2D>();
        body.SetGravityScale(0.0f);
        bow.AddComponent<engine::BoxCollider2D>().SetSize({0.4f, 2.0f});
        return body;
    }

    // One Bool parameter and one state are enough here, since the tests read the flag and not an
    // animation.
    engine::Animator& Look(engine::GameObject& object) {
        auto& animator = object.AddComponent<engine::Animator>();
        animator.SetController(engine::AnimatorController::FromJson(
            R"({"parameters": [{"name": "IsRotating", "type": "Bool"}], "states": [{"name": "Idle"}]})"));
        return animator;
    }

    engine::testing::TestEngine engine;
    engine::Scene* scene = nullptr;
    engine::GameObject* a = nullptr;
    engine::GameObject* b = nullptr;
    std::vector<float> angles;
};

// With the reference pointing left, a line pointing right measures 0 and counter-clockwise is
// positive. With the reference pointing down, zero is straight up, so a line towards (-1, 1)
// measures 45.
TEST_F(ZRotationTest, TheLinesAngleIsMeasuredFromTheReversedReference) {
    struct Case {
        glm::vec3 reference;
        glm::vec2 a;
        float angle;
    };
    // The line to (-1, -0.0001) sits just below the seam at half a turn. The tiny offset settles
    // the sign: the angle is about -179.994, within the tolerance of -180.
    for (const Case& c : {Case{{-1, 0, 0}, {1, 0}, 0.0f}, Case{{-1, 0, 0}, {0, 1}, 90.0f}, Case{{-1, 0, 0}, {0, -1}, -90.0f},
                          Case{{-1, 0, 0}, {1, 1}, 45.0f}, Case{{-1, 0, 0}, {-1, -0.0001f}, -180.0f},
                          Case{{0, -1, 0}, {0, 2}, 0.0f}, Case{{0, -1, 0}, {-1, 1}, 45.0f}, Case{{0, -1, 0}, {3, 0}, -90.0f}}) {
        angles.clear();
        ZRotationCalculator& calculator = Calculator(c.reference);
        // B away from the origin: the line runs from B to A.
        b->transform().SetPosition({5.0f, 5.0f, 0.0f});
        // Case offsets are added to B's place. For the offset (1, 0), A stands at (6, 5): the line
        // measures 0, while A's position taken alone would measure about 39.8.
        std::optional<float> angle = AngleWithAAt(glm::vec2(5.0f, 5.0f) + c.a);
        ASSERT_TRUE(angle);
        EXPECT_NEAR(*angle, c.angle, 0.01f) << c.a.x << ", " << c.a.y;
        // A calculator left alive would also append to angles in the next case's frame, and the
        // last entry might then belong to the wrong one.
        engine::DestroyImmediate(&calculator.gameObject());
    }
    EXPECT_FALSE(engine.log().Contains("Line:")) << "nothing logged without printDebug";
}

TEST_F(ZRotationTest, AFlippedLineOrNoLineGivesNoAngle) {
    ZRotationCalculator& calculator = Calculator({-1, 0, 0});
    calculator.ignoreFlippedPose = true;
    calculator.angleListeners.push_back({});  // a missing listener is skipped
    // atan2(1, 0.2) is 78.69 degrees. The fallback of -1 makes a missing angle fail the
    // comparison.
    EXPECT_NEAR(AngleWithAAt({0.2f, 1.0f}).value_or(-1), 78.69f, 0.01f);
    EXPECT_FALSE(AngleWithAAt({-0.2f, 1.0f})) << "a line pointing left";
    EXPECT_FALSE(AngleWithAAt({0.0f, 0.0f})) << "both points in one place";
    // The fixture's b is a raw pointer and must not be used after this.
    engine::DestroyImmediate(b);
    EXPECT_FALSE(AngleWithAAt({1.0f, 1.0f})) << "a point gone";
}

TEST_F(ZRotationTest, PrintsTheLineAndAngleWhenAsked) {
    ZRotationCalculator& calculator = Calculator({-1, 0, 0});
    calculator.printDebug = true;
    AngleWithAAt({0.0f, 3.0f});
    // The line (0, 3) is printed as a direction of length one, and the match covers the exact text
    // including the tab.
    EXPECT_TRUE(engine.log().Contains("Line: (0.00, 1.00, 0.00)\tangleToReference 90"));
}

// No frame runs here: clamping happens inside UpdateRotation, and both the stored angle and the
// target quaternion hold the clamped value.
TEST_F(ZRotationTest, LimitsClampTheAngleAnActuatorIsGiven) {
    auto& actuator = scene->CreateGameObject("Bow").AddComponent<ZRotationTransformRotationActuator>();
    EXPECT_FALSE(actuator.zRotationNeeded);
    actuator.setAngleLimit = true;
    actuator.minAngle = -30.0f;
    actuator.maxAngle = 30.0f;
    struct Case {
        float given;
        float kept;
    };
    for (const Case& c : {Case{50, 30}, Case{-50, -30}, Case{12, 12}, Case{30, 30}}) {
        actuator.UpdateRotation(c.given);
        ASSERT_TRUE(actuator.zRotationNeeded);
        EXPECT_EQ(*actuator.zRotationNeeded, c.kept);
        EXPECT_NEAR(DegreesAboutZ(*actuator.targetRotation), c.kept, 1e-3f);
    }
    actuator.setAngleLimit = false;
    // The bounds of -30 and 30 are still set, so this shows that the switch alone decides whether
    // they apply.
    actuator.UpdateRotation(50.0f);
    EXPECT_EQ(*actuator.zRotationNeeded, 50.0f);
}

TEST_F(ZRotationTest, TheTransformActuatorTurnsAtItsRateAndReachesFortyFiveDegreesAfterFourAndAHalfSeconds) {
    engine::GameObject& bow = scene->CreateGameObject("Bow");
    auto& actuator = bow.AddComponent<ZRotationTransformRotationActuator>();
    actuator.rotationTarget = &bow;
    engine.RunFrames(10, kZRotationStep);
    EXPECT_EQ(DegreesAboutZ(bow.transform().rotation()), 0.0f) << "idle before its first target";
    actuator.UpdateRotation(45.0f);
    engine.RunFrames(100, kZRotationStep);
    EXPECT_NEAR(DegreesAboutZ(bow.transform().rotation()), 20.0f, 0.05f) << "2 s at 10 degrees a second";
    // Another 2.4 s at 10 degrees a second adds 24 to the 20 already turned. The 5 frames after
    // that cover the last degree.
    engine.RunFrames(120, kZRotationStep);
    EXPECT_NEAR(DegreesAboutZ(bow.transform().rotation()), 44.0f, 0.05f) << "4.4 s";
    engine.RunFrames(5, kZRotationStep);
    EXPECT_NEAR(DegreesAboutZ(bow.transform().rotation()), 45.0f, 0.01f) << "4.5 s";
    engine.RunFrames(50, kZRotationStep);
    EXPECT_NEAR(DegreesAboutZ(bow.transform().rotation()), 45.0f, 1e-3f) << "and it stays";
    // The shorter way round: from 45 to -170 turns through 180, not through 0.
    actuator.maxAngleRotationPerUpdate = 100.0f;
    // The way down is 215 degrees and the way up 145. At 100 degrees a second, five frames cover
    // 10 degrees, so the bow stands at 55; the long way would have left it at 35.
    actuator.UpdateRotation(-170.0f);
    engine.RunFrames(5, kZRotationStep);
    EXPECT_NEAR(DegreesAboutZ(bow.transform().rotation()), 55.0f, 0.05f);
}

TEST_F(ZRotationTest, TheRotateTowardsActuatorMovesTheBodyStraightToTheTarget) {
    engine::Rigidbody2D& body = Body();
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);
    auto& actuator = body.gameObject().AddComponent<ZRotationRotateTowardsActuator>();
    actuator.rotationTarget = &body;
    engine.RunFrames(2, kZRotationStep);
    actuator.UpdateRotation(35.0f);
    // Two frames pass before the body is read, because the move worked out in one frame shows in
    // the body's rotation after the next.
    engine.RunFrames(2, kZRotationStep);
    EXPECT_NEAR(body.rotation(), 35.0f, 0.01f);
    actuator.UpdateRotation(-10.0f);
    engine.RunFrames(1, kZRotationStep);
    // The target -10 minus the current 35 gives -45.
    EXPECT_NEAR(actuator.rotationNeeded, -45.0f, 0.01f) << "target minus the rotation before the move";
    engine.RunFrames(1, kZRotationStep);
    EXPECT_NEAR(body.rotation(), -10.0f, 0.01f);
}

TEST_F(ZRotationTest, TheTorqueActuatorPushesInProportionToTheTargetAngle) {
    engine::Rigidbody2D& body = Body();
    auto& actuator = body.gameObject().AddComponent<ZRotationTorqueActuator>();
    actuator.rotationTarget = &body;
    engine.RunFrames(3, kZRotationStep);
    EXPECT_FALSE(engine.log().Contains("Applying Torque")) << "idle before its first target";
    actuator.UpdateRotation(20.0f);
    engine.RunFrames(1, kZRotationStep);
    // The torque is the target angle in radians times the body's inertia, so a heavier body gets
    // the same angular acceleration.
    const float torque = 20.0f * 0.017453292f * body.inertia();
    EXPECT_NEAR(actuator.rotationNeeded, torque, 1e-6f);
    EXPECT_EQ(engine.log().Count("Applying Torque: "), 1);
    engine.RunFrames(4, kZRotationStep);
    EXPECT_EQ(engine.log().Count("Applying Torque: "), 5) << "every physics step";
    EXPECT_GT(body.angularVelocity(), 0.0f);
    actuator.UpdateRotation(0.0f);
    engine.RunFrames(1, kZRotationStep);
    // The body has begun to turn by now, so a torque based on the remaining difference would not
    // be zero. This check tells the two rules apart.
    EXPECT_EQ(actuator.rotationNeeded, 0.0f);
}

// A target of 40 is clamped to 15, but the torque would still carry the body past that angle, so
// the body itself must be stopped. The loop checks this after each step, since an overshoot could
// be gone by the end.
TEST_F(ZRotationTest, WithLimitsTheTorqueActuatorHoldsTheBodyAtTheLimit) {
    engine::Rigidbody2D& body = Body();
    auto& actuator = body.gameObject().AddComponent<ZRotationTorqueActuator>();
    actuator.rotationTarget = &body;
    actuator.setAngleLimit = true;
    actuator.minAngle = -15.0f;
    actuator.maxAngle = 15.0f;
    actuator.UpdateRotation(40.0f);
    for (int step = 0; step < 100; ++step) {
        engine.RunFrames(1, kZRotationStep);
        ASSERT_LE(body.rotation(), 15.0f + 1e-3f) << step;
    }
    EXPECT_NEAR(body.rotation(), 15.0f, 1e-3f);
    EXPECT_EQ(body.angularVelocity(), 0.0f) << "its spin stopped at the limit";
    actuator.UpdateRotation(-40.0f);
    // Torque over inertia leaves 15 degrees per second squared. Undamped, that covers the 30
    // degrees between the limits in about 2 s, which is what 100 frames give; a much shorter run
    // would stop short.
    engine.RunFrames(100, kZRotationStep);
    EXPECT_NEAR(body.rotation(), -15.0f, 1e-3f);
}

TEST_F(ZRotationTest, TheRotatingLookFollowsTheSizeOfTheTargetAngle) {
    engine::Rigidbody2D& body = Body();
    auto& actuator = body.gameObject().AddComponent<ZRotationTorqueActuator>();
    actuator.rotationTarget = &body;
    actuator.attachAnimator = true;
    actuator.rotationAnimator = &Look(body.gameObject());
    actuator.zRotationMinimumThreshold = 5.0f;
    struct Case {
        float angle;
        bool rotating;
    };
    // The size of the angle counts and the threshold itself is included: -5 rotates, 4 does not.
    // The order makes the flag clear as well as set, and it ends on true for the check below.
    for (const Case& c : {Case{10, true}, Case{-6, true}, Case{4, false}, Case{0, false}, Case{-5, true}}) {
        actuator.UpdateRotation(c.angle);
        engine.RunFrames(1, kZRotationStep);
        EXPECT_EQ(actuator.isRotating, c.rotating) << c.angle;
        EXPECT_EQ(actuator.rotationAnimator->GetBool("IsRotating"), c.rotating) << c.angle;
    }
    // Without attachAnimator the look is left alone.
    actuator.attachAnimator = false;
    // A target of 0 would clear the flag if the animator were still attached; it keeps the true
    // left by the last case.
    actuator.UpdateRotation(0.0f);
    engine.RunFrames(1, kZRotationStep);
    EXPECT_TRUE(actuator.rotationAnimator->GetBool("IsRotating"));
}

}  // namespace
}  // namespace Fizzmoor::Archery
