/*
 * Tests three movement behaviours: a random mover, a bouncer that reacts to labelled objects, and
 * a conveyor belt. The tests build objects in an empty scene, write the public fields, then either
 * call a callback such as OnFrame or OnContactBegan2D directly for an exact input, or run frames
 * to let physics and time do the work. Physics settings are reached through static calls, so the
 * fixture resets them before and after its tests. The belt tests build on the same fixture and add
 * a helper that wires a belt before it starts.
 */
#include "buildingblocks/behaviours/BouncyBehavior.h"
#include "buildingblocks/behaviours/GenericConveyorBelt.h"
#include "buildingblocks/behaviours/RandomMovement.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using Key = ObjectLabel::Key;

class MovementTest : public ::testing::Test {
protected:
    // Gravity goes to zero after the reset, so a velocity seen in a test comes from the behaviour
    // or from the test itself. A test that needs weight turns gravity on again, and the destructor
    // undoes that.
    MovementTest() {
        engine::Physics2D::ResetSettings();
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        test.LoadScene([](engine::Scene&) {});
    }
    ~MovementTest() override { engine::Physics2D::ResetSettings(); }

    // Builds a collision with a single contact point, to be passed straight to OnContactBegan2D.
    // No physics step is involved, so the normal and the impulse are exactly the ones the test
    // chose. The other object may be null when only the normal matters.
    static engine::Collision2D Contact(engine::GameObject* other, glm::vec2 normal, float impulse) {
        engine::Collision2D contact;
        contact.gameObject = other;
        engine::ContactPoint2D point;
        point.normal = normal;
        point.normalImpulse = impulse;
        contact.contacts.push_back(point);
        return contact;
    }

    // An empty list gives an object with no ObjectLabel at all, which is not the same as a label
    // holding no keys: the bounce table below expects different answers for the two.
    engine::GameObject& Labelled(std::vector<Key> keys) {
        engine::GameObject& other = engine::GameObject::Create("Other");
        if (!keys.empty()) other.AddComponent<ObjectLabel>().labels = std::move(keys);
        return other;
    }

    // A started random mover at (x, y) with a fixed speed.
    RandomMovement& Mover(glm::vec2 at, float speed) {
        engine::GameObject& object = engine::GameObject::Create("Mover");
        object.transform().SetPosition({at, 0.0f});
        object.AddComponent<engine::Rigidbody2D>();
        auto& mover = object.AddComponent<RandomMovement>();
        // With equal bounds there is only one speed to pick, so the expected distances and
        // velocities can be worked out.
        mover.minimumSpeed = mover.maximumSpeed = speed;
        // The frame starts the component. The mover may already move during it, so tests that
        // depend on the position set it again or read it back.
        test.RunFrames(1);
        return mover;
    }

    engine::testing::TestEngine test;
};

// Each row isolates one reason to pick a new target. In the first row the target is 9 away, far
// beyond the reach of 2, so only the nearby edge can cause the change; the second row differs only
// in the target's age. In the middle row the target is about 5.8 away and no edge is near, so
// nothing changes. The last row has a target 1.5 away and an age of 0: a reached target does not
// wait for the second to pass.
TEST_F(MovementTest, ANewTargetIsChosenNearTheTargetOrAnEdge) {
    struct Case {
        const char* name;
        glm::vec2 position;
        glm::vec2 target;
        double secondsSinceChange;
        bool changes;
    };
    // Speed 4: a target within 2 is reached, an edge within 0.8 is near.
    const Case cases[] = {
        {"near the right edge after more than 1 s", {9.0f, 5.0f}, {0.0f, 5.0f}, 1.5, true},
        {"near the right edge within 1 s", {9.0f, 5.0f}, {0.0f, 5.0f}, 0.5, false},
        {"near the floor after more than 1 s", {0.0f, 0.5f}, {-5.0f, 5.0f}, 1.5, true},
        {"in the middle", {0.0f, 5.0f}, {-5.0f, 8.0f}, 1.5, false},
        {"at the target, even at once", {0.0f, 5.0f}, {1.5f, 5.0f}, 0.0, true},
    };
    for (const Case& c : cases) {
        RandomMovement& mover = Mover(c.position, 4.0f);
        mover.setBoundaries = true;
        mover.mRigidbody->SetSimulated(false);  // hold it where the case puts it
        mover.transform().SetPosition({c.position, 0.0f});
        mover.targetDestination = c.target;
        // Back-dates the last change instead of running frames, which would let the mover choose a
        // target of its own before the check.
        mover.lastTargetDestinationUpdateTime = engine::Time::time() - c.secondsSinceChange;
        mover.OnFrame();
        const bool changed = mover.targetDestination != c.target;
        EXPECT_EQ(changed, c.changes) << c.name;
        if (changed) {
            // OnFrame was called directly, so game time has not moved since, and the stored time
            // must equal the present one.
            EXPECT_NEAR(mover.lastTargetDestinationUpdateTime, engine::Time::time(), 1e-9) << c.name;
            EXPECT_GE(mover.targetDestination.x, mover.minX) << c.name;
            EXPECT_LE(mover.targetDestination.x, mover.maxX) << c.name;
            EXPECT_GE(mover.targetDestination.y, mover.minY) << c.name;
            EXPECT_LE(mover.targetDestination.y, mover.maxY) << c.name;
        }
        engine::Destroy(&mover.gameObject());
        test.RunFrames(1);
    }
}

// With no boundaries set, the new target is a direction of length 1 with a positive y, not a point
// in the world. The choice is random, so 200 rounds are run: one passing round could be luck.
TEST_F(MovementTest, WithoutBoundariesAStillBodyPicksAnUpwardDirection) {
    RandomMovement& mover = Mover({0.0f, 0.0f}, 3.0f);
    mover.mRigidbody->SetSimulated(false);
    for (int i = 0; i < 200; ++i) {
        mover.targetDestination = {100.0f, 100.0f};
        mover.transform().SetPosition({0.0f, 0.0f, 0.0f});
        // The velocity is cleared in each round, because the case under test is a body at rest.
        mover.mRigidbody->SetVelocity({0.0f, 0.0f});
        // Game time counts up from the start, so this makes the target at least ten seconds old.
        mover.lastTargetDestinationUpdateTime = -10.0;
        mover.targetDestination = {0.5f, 0.5f};  // within speed x 0.5: a new one is chosen
        mover.OnFrame();
        EXPECT_GT(mover.targetDestination.y, 0.0f) << i;
        EXPECT_NEAR(glm::length(mover.targetDestination), 1.0f, 1e-4f) << i << ": a direction";
    }
}

// The new target is the position plus the normal times the speed: with normal (-1, 0) and speed 4
// it lies 4 to the left. Velocity and rotation must follow within the same call, since no frame
// runs before the checks.
TEST_F(MovementTest, AHitTurnsTheMoverAlongTheNormalAtOnce) {
    RandomMovement& mover = Mover({2.0f, 3.0f}, 4.0f);
    mover.OnContactBegan2D(Contact(nullptr, {-1.0f, 0.0f}, 1.0f));
    const glm::vec3 position = mover.transform().position();
    EXPECT_NEAR(mover.targetDestination.x, position.x - 4.0f, 1e-4f);
    EXPECT_NEAR(mover.targetDestination.y, position.y, 1e-4f);
    EXPECT_NEAR(mover.mRigidbody->velocity().x, -4.0f, 1e-4f);
    EXPECT_NEAR(mover.mRigidbody->velocity().y, 0.0f, 1e-4f);
    // Adding 360 before the remainder makes -180 and 180 both come out as 180, so either form of
    // the half turn passes.
    EXPECT_NEAR(std::fmod(mover.mRigidbody->rotation() + 360.0f, 360.0f), 180.0f, 1e-3f) << "facing the new target";
}

TEST_F(MovementTest, SteeringTurnsAtMostRotationSpeedPerStepAndMovesAlongTheFacing) {
    RandomMovement& mover = Mover({0.0f, 0.0f}, 2.0f);
    mover.referenceDirection = RandomMovement::ReferenceDirection::Up;
    mover.ChangeDestination({-5.0f, 0.0f});  // heading 180 - 90 = 90 for an upward facing
    // Set after ChangeDestination, so the step begins at rotation 0 whatever that call did to the
    // body.
    mover.mRigidbody->SetRotation(0.0f);
    // The step aims for 90 degrees but takes its velocity from the present facing. At rotation 0
    // that is straight up, so speed 2 gives (0, 2) although the target lies to the left.
    mover.OnPhysicsStep();
    EXPECT_NEAR(mover.rotationAngle, 90.0f, 1e-3f);
    EXPECT_NEAR(mover.mRigidbody->velocity().x, 0.0f, 1e-4f) << "still facing up";
    EXPECT_NEAR(mover.mRigidbody->velocity().y, 2.0f, 1e-4f);
    test.RunFrames(1);  // the physics move applies the turn
    // The bound leaves room for up to three physics steps in the frame, 15 degrees in all, which
    // is still far from the 90 wanted.
    EXPECT_LE(mover.mRigidbody->rotation(), 5.0f * 3 + 1e-3f) << "5 degrees per step";
    EXPECT_GT(mover.mRigidbody->rotation(), 0.0f);
}

// And wants each key of the label to be in the accepted list, so red with blue fails against red
// alone and a label without keys passes. Or wants at least one match. A missing label fails unless
// the accepted list is empty, which lets everything through. The impulse is rounded down before
// the comparison: 2.9 becomes 2 and misses the threshold of 3.
TEST_F(MovementTest, ABounceNeedsAnAcceptedObjectAndEnoughImpulse) {
    using Op = BouncyBehavior::LogicalOperator;
    struct Case {
        const char* name;
        std::vector<Key> accepted;
        Op op;
        std::vector<Key> otherLabels;
        bool hasLabel;
        float impulse;
        bool bounces;
    };
    const Case cases[] = {
        {"A with And", {Key::Red}, Op::And, {Key::Red}, true, 5.0f, true},
        {"A and B with And", {Key::Red}, Op::And, {Key::Red, Key::Blue}, true, 5.0f, false},
        {"A and B with Or", {Key::Red}, Op::Or, {Key::Red, Key::Blue}, true, 5.0f, true},
        {"B alone with Or", {Key::Red}, Op::Or, {Key::Blue}, true, 5.0f, false},
        {"a label without keys with And", {Key::Red}, Op::And, {}, true, 5.0f, true},
        {"no label at all", {Key::Red}, Op::And, {}, false, 5.0f, false},
        {"nothing listed accepts all", {}, Op::And, {}, false, 5.0f, true},
        {"impulse 2.9 floors below 3", {}, Op::And, {}, false, 2.9f, false},
        {"impulse 3 reaches 3", {}, Op::And, {}, false, 3.0f, true},
    };
    for (const Case& c : cases) {
        engine::GameObject& parent = engine::GameObject::Create("Ball");
        auto& body = parent.AddComponent<engine::Rigidbody2D>();
        body.SetGravityScale(0.0f);
        // The behaviour sits on a child while the body belongs to the parent, so the kick has to
        // find its way up to the parent's body.
        engine::GameObject& child = engine::GameObject::Create("Skin", &parent);
        auto& bouncy = child.AddComponent<BouncyBehavior>();
        bouncy.acceptedColliders = c.accepted;
        bouncy.logicalOperator = c.op;
        bouncy.forceThreshold = 3;
        bouncy.bounceForce = {2.0f, 5.0f};
        int feedbacks = 0;
        bouncy.bounceFeedbacks.Add([&feedbacks] { ++feedbacks; });
        engine::GameObject& other = engine::GameObject::Create("Other");
        if (c.hasLabel) other.AddComponent<ObjectLabel>().labels = c.otherLabels;
        test.RunFrames(1);
        // Hit from the right and below: the kick goes left and up.
        bouncy.OnContactBegan2D(Contact(&other, {0.6f, -0.8f}, c.impulse));
        EXPECT_EQ(feedbacks, c.bounces ? 1 : 0) << c.name;
        if (c.bounces) {
            // Velocity times mass is the impulse received, so the expected numbers do not depend
            // on the body's mass.
            const glm::vec2 v = body.velocity() * body.mass();
            // The kick opposes the normal, scaled per axis by bounceForce. For normal (0.6, -0.8),
            // x is -0.6 x 2 = -1.2, and y is (0.8 + 1) x 5 = 9, the extra 1 adding lift.
            EXPECT_NEAR(v.x, -0.6f * 2.0f, 1e-3f) << c.name;
            EXPECT_NEAR(v.y, 1.8f * 5.0f, 1e-3f) << c.name;
        } else {
            // An exact comparison with zero works because neither gravity nor a rejected hit may
            // touch the body.
            EXPECT_EQ(body.velocity(), glm::vec2(0.0f)) << c.name;
        }
        engine::Destroy(&parent);
        engine::Destroy(&other);
        test.RunFrames(1);
    }
}

TEST_F(MovementTest, AnUnknownOperatorIsAnError) {
    auto& bouncy = engine::GameObject::Create("Ball").AddComponent<BouncyBehavior>();
    // The list must not be empty: an empty one accepts all objects, whatever the operator is.
    bouncy.acceptedColliders = {Key::Red};
    bouncy.logicalOperator = static_cast<BouncyBehavior::LogicalOperator>(7);
    engine::GameObject& other = Labelled({Key::Red});
    EXPECT_THROW(bouncy.Accepts(other), std::out_of_range);
}

class ConveyorTest : public MovementTest {
protected:
    // The object stays inactive until the configuration, animator and audio source are in place,
    // so the belt finds them when it starts. The game length in seconds sets how long the belt
    // takes to reach its top speed.
    GenericConveyorBelt& Belt(int gameSeconds) {
        engine::GameObject& object = engine::GameObject::Create("Belt");
        object.SetActive(false);
        auto& body = object.AddComponent<engine::Rigidbody2D>();
        body.SetBodyType(engine::RigidbodyType2D::Kinematic);
        auto& box = object.AddComponent<engine::BoxCollider2D>();
        box.SetSize({10.0f, 1.0f});
        auto& belt = object.AddComponent<GenericConveyorBelt>();
        auto config = std::make_shared<BestOfNMetagameConfig>();
        config->defaultGameDuration = gameSeconds;
        belt.bestOfNMetagameConfig = config;
        auto& animator = object.AddComponent<engine::Animator>();
        belt.beltAnimators.push_back(&animator);
        belt.mAudioPlayer = &object.AddComponent<engine::AudioSource>();
        object.SetActive(true);
        return belt;
    }
};

// Speed climbs in a straight line from 1.89 to 5.94 over the 30 seconds and then stays: at 15
// seconds it is halfway, 3.915. Animation speed is the speed divided by 1.89, so 3.915 gives
// 2.0714. Pitch is half of that but not below 1: the start would give 0.5 and is held at 1, while
// 2.0714 gives 1.0357.
TEST_F(ConveyorTest, TheBeltSpeedsUpOverOneGameAndHoldsItsTopSpeed) {
    struct Point {
        double seconds;
        float speed;
        float animation;
        float pitch;
    };
    const Point points[] = {
        {0.0, 1.89f, 1.0f, 1.0f},
        {15.0, 3.915f, 2.0714f, 1.0357f},
        {30.0, 5.94f, 3.1429f, 1.5714f},
        {45.0, 5.94f, 3.1429f, 1.5714f},
    };
    GenericConveyorBelt& belt = Belt(30);
    test.RunFrames(1);
    // The belt's own start time is the zero of the table, not the moment at which the test began.
    const double start = belt.startTime;
    for (const Point& p : points) {
        while (engine::Time::time() - start < p.seconds) test.RunFrames(1, 0.1);
        // Measured at the start of the point's second: within one 0.1 s frame of it.
        EXPECT_NEAR(belt.CurrentSpeed(), p.speed, 0.03f) << p.seconds;
        // Brings the animator and the audio source up to date with the speed at this moment before
        // they are read.
        belt.OnPhysicsStep();
        EXPECT_NEAR(belt.currentAnimationSpeed, p.animation, 0.02f) << p.seconds;
        EXPECT_NEAR(belt.beltAnimators[0]->speed(), p.animation, 0.02f) << p.seconds;
        EXPECT_NEAR(belt.mAudioPlayer->pitch(), p.pitch, 0.02f) << p.seconds;
    }
}

TEST_F(ConveyorTest, TheBodyStaysWhileWhatRestsOnItIsCarried) {
    // The crate has to press on the belt to be carried, so this test needs the gravity that the
    // fixture took away.
    engine::Physics2D::SetGravity({0.0f, -9.81f});
    GenericConveyorBelt& belt = Belt(30);
    belt.isMovingRight = true;
    engine::GameObject& crate = engine::GameObject::Create("Crate");
    // Half the belt's height plus half the crate's is 0.5 + 0.5 = 1, so the crate starts just
    // touching the belt.
    crate.transform().SetPosition({0.0f, 1.0f, 0.0f});
    auto& crateBody = crate.AddComponent<engine::Rigidbody2D>();
    crate.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 1.0f});
    // The belt is checked after each frame, not only at the end, because a slow drift of its body
    // would also carry the crate and hide the error.
    for (int i = 0; i < 120; ++i) {
        test.RunFrames(1);
        // Between steps the body sits one step of travel behind, to be moved back in the next.
        ASSERT_LE(std::fabs(belt.mRigidBody->position().x), belt.CurrentSpeed() * engine::Time::fixedDeltaTime() + 1e-4f) << i;
        ASSERT_NEAR(belt.mRigidBody->position().y, 0.0f, 1e-4f) << i;
    }
    EXPECT_GT(crate.transform().position().x, 0.5f) << "carried to the right";
    EXPECT_GT(crateBody.velocity().x, 0.0f);
}

// A length of 0 cannot serve as the divisor of the ramp, so the belt goes straight to its top
// speed. Three frames are run to show that the error is not repeated.
TEST_F(ConveyorTest, AGameOfNoLengthRunsAtTopSpeedAndIsLogged) {
    GenericConveyorBelt& belt = Belt(0);
    test.RunFrames(3);
    EXPECT_FLOAT_EQ(belt.CurrentSpeed(), 5.94f);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "defaultGameDuration 0"), 1) << "once, not every step";
}

TEST_F(ConveyorTest, TheLoopingSoundStopsAtTheEndOfTheGame) {
    GenericConveyorBelt& belt = Belt(2);
    // The clip lasts 4800 / 48000 = 0.1 seconds, far less than the 2 second game. It is assigned
    // before the first frame, in which the belt starts.
    belt.loopingBgSound = engine::AudioClip::Create("loop", std::vector<float>(4800, 0.0f), 1, 48000);
    test.RunFrames(1);
    EXPECT_TRUE(belt.IsInvoking(GenericConveyorBelt::kStopSoundIfNeeded));
    // At 60 frames a second this is about 2.17 seconds, just past the end of the game.
    test.RunFrames(130);
    EXPECT_FALSE(belt.IsInvoking(GenericConveyorBelt::kStopSoundIfNeeded));
    EXPECT_FALSE(belt.mAudioPlayer->isPlaying());
}

}  // namespace
}  // namespace Fizzmoor::Common
