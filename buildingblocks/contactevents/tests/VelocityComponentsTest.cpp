/*
 * Checks the velocity components on one shared body in a running test engine. The fixture removes
 * gravity, and most tests hold the body at a chosen velocity while frames pass, then read what the
 * component wrote or fired. The limiter test sets the velocity once instead, because there the
 * component itself must change it.
 */
#include "buildingblocks/contactevents/VelocityBasedAnimationTrigger.h"
#include "buildingblocks/contactevents/VelocityBasedAudioController.h"
#include "buildingblocks/contactevents/VelocityBasedEventTrigger.h"
#include "buildingblocks/contactevents/VelocityBasedRotator.h"
#include "buildingblocks/contactevents/VelocityLimiter.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string_view>
#include <vector>

namespace Fizzmoor::Common {
namespace {

// A fixed frame length makes the time that passes exact: 30 frames are half a second.
constexpr double kFrame = 1.0 / 60.0;

class VelocityTest : public ::testing::Test {
protected:
    VelocityTest() {
        // The physics settings are static and outlive a test, so they are reset before use and
        // again in the destructor.
        engine::Physics2D::ResetSettings();
        // Without gravity the velocity that a test sets is not pulled downwards.
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        test.LoadScene([](engine::Scene&) {});
        // Added before the component under test, which looks for a body on its own object when it
        // is created.
        body = &object().AddComponent<engine::Rigidbody2D>();
    }
    ~VelocityTest() override { engine::Physics2D::ResetSettings(); }

    // Creates the object on first use and returns the same one afterwards, so body and tested
    // component share it.
    engine::GameObject& object() {
        if (!object_) object_ = &engine::GameObject::Create("Body");
        return *object_;
    }

    // Holds the body at `velocity` for `frames` frames.
    void Hold(glm::vec2 velocity, int frames = 6) {
        // The velocity is set again before each frame, so nothing that changed it during the last
        // one carries over.
        for (int i = 0; i < frames; ++i) {
            body->SetVelocity(velocity);
            test.RunFrames(1, kFrame);
        }
    }

    engine::testing::TestEngine test;
    engine::GameObject* object_ = nullptr;
    engine::Rigidbody2D* body = nullptr;
};

// Start at 5 and stop at 1 leave a gap in which the trigger keeps whichever state it has.
TEST_F(VelocityTest, AMagnitudeTriggerStartsAndStopsOnceEach) {
    auto& trigger = object().AddComponent<VelocityBasedEventTrigger>();
    trigger.trackedRigidbody = body;
    VelocityBasedEventTrigger::VelocityTrigger speed;
    speed.velocityType = VelocityBasedEventTrigger::VelocityType::Magnitude;
    speed.startEventThreshold = 5.0f;
    speed.startEventComparator = VelocityBasedEventTrigger::VelocityComparator::Greater;
    speed.stopEventThreshold = 1.0f;
    speed.stopEventComparator = VelocityBasedEventTrigger::VelocityComparator::LessThan;
    int starts = 0, stops = 0;
    speed.onStart.push_back([&starts] { ++starts; });
    speed.onStop.push_back([&stops] { ++stops; });
    trigger.velocityTriggers.push_back(speed);
    Hold({3.0f, 0.0f});
    EXPECT_EQ(starts + stops, 0) << "hovering at 3";
    // The velocity is (3.6, 4.8): neither component reaches 5 but the length is 6, so only the
    // magnitude can start the trigger.
    Hold({6.0f * 0.6f, 6.0f * 0.8f});
    EXPECT_EQ(starts, 1);
    // The same 3 as before now meets a started trigger, and it is still above the stop threshold.
    Hold({3.0f, 0.0f});
    EXPECT_EQ(stops, 0);
    // A length of 0.5 is within the stop threshold, even though the velocity points down.
    Hold({0.0f, -0.5f});
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
}

TEST_F(VelocityTest, DirectionsAreZeroWithinTheIdleSpeed) {
    engine::GameObject& puppet = engine::GameObject::Create("Puppet");
    auto& animator = puppet.AddComponent<engine::Animator>();
    animator.SetController(engine::AnimatorController::FromJson(std::string_view(R"({"name": "v", "states": [{"name": "Idle"}],
        "parameters": [{"name": "directionX", "type": "Int"}, {"name": "directionY", "type": "Int"},
                       {"name": "speedX", "type": "Float"}, {"name": "velocityX", "type": "Float"}]})")));
    auto& trigger = object().AddComponent<VelocityBasedAnimationTrigger>();
    trigger.animators.emplace_back(&animator);
    trigger.emitDirection = true;
    trigger.emitSpeed = true;
    trigger.emitVelocity = true;
    // The default idle limit is 0.01, so -0.005 counts as no direction while 3 gives 1.
    Hold({-0.005f, 3.0f}, 2);
    EXPECT_EQ(animator.GetInteger("directionX"), 0);
    EXPECT_EQ(animator.GetInteger("directionY"), 1);
    // The sign is kept in velocityX and dropped in speedX.
    Hold({-2.0f, 0.0f}, 2);
    EXPECT_EQ(animator.GetInteger("directionX"), -1);
    EXPECT_NEAR(animator.GetFloat("speedX"), 2.0f, 1e-4f);
    EXPECT_NEAR(animator.GetFloat("velocityX"), -2.0f, 1e-4f);
}

// One limiter goes through its default settings, then a magnitude limit, then a limit per axis.
TEST_F(VelocityTest, ALimiterWithoutSettingsStopsTheBodyAndAMagnitudeLimitShortensIt) {
    auto& limiter = object().AddComponent<VelocityLimiter>();
    body->SetVelocity({3.0f, -4.0f});
    // The default maximumSpeed is zero on both axes, so clamping leaves no movement.
    test.RunFrames(3, kFrame);
    EXPECT_EQ(body->velocity(), glm::vec2(0.0f));
    limiter.limitByMagnitude = true;
    limiter.maximumMagnitude = 2.5f;
    // The length is 5 and the limit 2.5, so both components are halved.
    body->SetVelocity({3.0f, -4.0f});
    test.RunFrames(3, kFrame);
    EXPECT_NEAR(body->velocity().x, 1.5f, 1e-4f);
    EXPECT_NEAR(body->velocity().y, -2.0f, 1e-4f);
    limiter.limitByMagnitude = false;
    limiter.maximumSpeed = {1.0f, 10.0f};
    // Only x exceeds its limit and is cut to -1; y stays at 4, which changes the direction of
    // movement.
    body->SetVelocity({-3.0f, 4.0f});
    test.RunFrames(3, kFrame);
    EXPECT_NEAR(body->velocity().x, -1.0f, 1e-4f);
    EXPECT_NEAR(body->velocity().y, 4.0f, 1e-4f);
}

TEST_F(VelocityTest, TheRotatorTurnsTowardsTheMovementAtItsSpeed) {
    auto& rotator = object().AddComponent<VelocityBasedRotator>();
    rotator.rotationSpeed = 60.0f;
    rotator.minimumVelocityMagnitude = 1.0f;
    // Keeps the physics from turning the object, so that any rotation comes from the rotator.
    body->SetFreezeRotation(true);
    // A speed of 0.5 is under the minimum of 1, so the rotation must stay as it was.
    Hold({0.5f, 0.0f}, 3);
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(object().transform().rotation()).z), 0.0f, 1e-3f) << "too slow";
    Hold({0.0f, 2.0f}, 30);  // half a second: 30 of the 90 degrees
    EXPECT_FLOAT_EQ(rotator.rotationAngle, 90.0f);
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(object().transform().rotation()).z), 30.0f, 1.5f);
    // Two more seconds allow 120 degrees, more than the 60 left, so the turn ends at the target
    // without passing it.
    Hold({0.0f, 2.0f}, 120);
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(object().transform().rotation()).z), 90.0f, 1e-2f);
    rotator.referenceDirection = VelocityBasedRotator::ReferenceDirection::Up;
    // Upward movement is 90 degrees, and Up takes 90 off; only the wanted angle is checked, not
    // the finished turn.
    Hold({0.0f, 2.0f}, 2);
    EXPECT_FLOAT_EQ(rotator.rotationAngle, 0.0f);
}

TEST_F(VelocityTest, PitchFollowsTheHorizontalSpeed) {
    auto& source = engine::GameObject::Create("Sound").AddComponent<engine::AudioSource>();
    auto& controller = object().AddComponent<VelocityBasedAudioController>();
    controller.audioSource = &source;
    controller.trackedRigidbody = body;
    controller.velocityFactor = 0.5f;
    // abs(-3) * 0.5 gives 1.5; the vertical 7 has no share in it.
    Hold({-3.0f, 7.0f}, 2);
    EXPECT_NEAR(source.pitch(), 1.5f, 1e-4f);
}

}  // namespace
}  // namespace Fizzmoor::Common
