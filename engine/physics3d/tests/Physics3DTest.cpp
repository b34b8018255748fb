/*
 * Runs the 3D physics components in whole scenes: each test builds objects in LoadScene, advances
 * frames of 0.02 s and then checks transforms, recorded callbacks or logged errors. The shared
 * ground has its top at y = 0.5 and the shared ball a radius of 0.5, so a ball at rest has its
 * centre at y = 1.0, a number many tests expect. Raw pointers taken while loading are used
 * afterwards; a Ref stands in where the joint may be destroyed during the test.
 */
#include "engine/core/GameObject.h"
#include "engine/physics3d/BoxCollider.h"
#include "engine/physics3d/Collision3D.h"
#include "engine/physics3d/FixedJoint.h"
#include "engine/physics3d/MeshCollider.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/physics3d/PhysicsWorld3D.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/physics3d/SphereCollider.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace engine::testing {
namespace {

// Records the 3D callbacks of its object with the fixed time of each.
class ContactLog3D : public Component {
public:
    // The tag is copied as text during the callback, so an entry stays readable after the other
    // object is destroyed. The collision is filled only by the two contact hooks; the others leave
    // it empty.
    struct Entry {
        std::string hook;
        std::string otherTag;
        double time;
        Collision3D collision;
    };
    void OnContactBegan3D(const Collision3D& c) override { Add("began", c.gameObject->tag(), c); }
    void OnContactEnded3D(const Collision3D& c) override { Add("ended", c.gameObject->tag(), c); }
    void OnOverlapBegan3D(Collider3D& other) override { Add("overlapBegan", other.gameObject().tag(), {}); }
    void OnOverlapStay3D(Collider3D& other) override { Add("overlapStay", other.gameObject().tag(), {}); }
    void OnOverlapEnded3D(Collider3D& other) override { Add("overlapEnded", other.gameObject().tag(), {}); }
    void OnJointBroken3D(float force) override {
        Add("jointBroken", "", {});
        brokenForce = force;
    }
    // Returns copies in the order the callbacks came, so element 0 is the earliest.
    std::vector<Entry> Of(const std::string& hook) const {
        std::vector<Entry> out;
        for (const Entry& entry : entries) {
            if (entry.hook == hook) out.push_back(entry);
        }
        return out;
    }
    std::vector<Entry> entries;
    // Stays at -1 until a joint breaks, which no check for a positive force can mistake for a real
    // one.
    float brokenForce = -1.0f;

private:
    void Add(std::string hook, std::string tag, Collision3D collision) {
        entries.push_back({std::move(hook), std::move(tag), Time::fixedTime(), std::move(collision)});
    }
};

// Pushes its body with a constant force every physics step.
class Puller : public Component {
public:
    // The world steps before OnPhysicsStep, so the force added here acts in the next world step at
    // the earliest. It has to be added again each step to keep the pull constant.
    void OnPhysicsStep() override { GetComponent<Rigidbody>()->AddForce(force); }
    glm::vec3 force{0.0f};
};

class Physics3DTest : public ::testing::Test {
protected:
    static constexpr double kStep = 0.02;
    // The settings are static and would otherwise carry over between tests, so they are reset both
    // before and after each one.
    Physics3DTest() { Physics3D::ResetSettings(); }
    ~Physics3DTest() override { Physics3D::ResetSettings(); }

    // One frame lasts one kStep, so 50 steps are one second of simulated time.
    void Steps(int count) { test.RunFrames(count, kStep); }
    static GameObject& Ground(Scene& scene) {
        GameObject& ground = scene.CreateGameObject("Ground");
        ground.SetTag("Ground");
        ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
        return ground;
    }
    // The mass is left at its default of 1, so a force in newtons equals the acceleration it
    // causes, and an impulse equals the change in speed.
    static GameObject& Ball(Scene& scene, const char* name, glm::vec3 at) {
        GameObject& ball = scene.CreateGameObject(name);
        ball.SetTag("Player");
        ball.transform().SetPosition(at);
        ball.AddComponent<Rigidbody>();
        ball.AddComponent<SphereCollider>().SetRadius(0.5f);
        return ball;
    }
    TestEngine test;
};

TEST_F(Physics3DTest, BodiesFallAndRestOnTheGround) {
    GameObject* ball = nullptr;
    GameObject* rock = nullptr;
    test.LoadScene([&](Scene& scene) {
        Ground(scene);
        ball = &Ball(scene, "Ball", {0, 3, 0});
        rock = &scene.CreateGameObject("Rock");
        rock->transform().SetPosition({3, 2, 0});
        rock->AddComponent<Rigidbody>();
        // A pyramid with its base 0.5 below the origin: standing on the ground's top at 0.5, its
        // origin is at 1.0, the same height as the ball's.
        rock->AddComponent<MeshCollider>().SetVertices(
            {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0, 0.5f, 0}});
    });
    // Four seconds. The ball needs about 0.64 s to fall its 2 m, and the rest lets both bodies
    // settle.
    Steps(200);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);
    EXPECT_NEAR(rock->transform().position().y, 1.0f, 0.05f) << "the convex hull's base rests on the ground";
    EXPECT_NEAR(glm::length(ball->GetComponent<Rigidbody>()->velocity()), 0.0f, 0.05f);
    // The centre at 1.0 plus the radius of 0.5 puts the top of the bounds at 1.5.
    EXPECT_NEAR(ball->GetComponent<Collider3D>()->bounds().max().y, 1.5f, 0.06f);
}

TEST_F(Physics3DTest, ContactBeginReportsTheOtherObjectsTagAndTheImpulse) {
    ContactLog3D* log = nullptr;
    ContactLog3D* groundLog = nullptr;
    test.LoadScene([&](Scene& scene) {
        // Both sides of the contact are logged, since each is told about the other with its own
        // signs.
        groundLog = &Ground(scene).AddComponent<ContactLog3D>();
        log = &Ball(scene, "Ball", {0, 3, 0}).AddComponent<ContactLog3D>();
    });
    Steps(100);
    auto began = log->Of("began");
    // Exactly one: a contact that goes on must not begin again in later steps.
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0].otherTag, "Ground");
    EXPECT_EQ(began[0].collision.gameObject->name(), "Ground");
    EXPECT_EQ(began[0].collision.rigidbody, nullptr) << "the ground is static";
    ASSERT_GE(began[0].collision.contactCount(), 1);
    // The normal points towards the object receiving the callback, so the ball sees it pointing
    // up.
    EXPECT_NEAR(began[0].collision.GetContact(0).normal.y, 1.0f, 1e-3f);
    EXPECT_GT(began[0].collision.impulse.y, 3.0f) << "stops a 1 kg ball falling 2.5 m (about 7 N*s)";
    auto groundBegan = groundLog->Of("began");
    ASSERT_EQ(groundBegan.size(), 1u);
    EXPECT_EQ(groundBegan[0].otherTag, "Player");
    // The ground gets the same contact with the impulse reversed, so it is pushed down.
    EXPECT_LT(groundBegan[0].collision.impulse.y, 0.0f);
    EXPECT_TRUE(log->Of("ended").empty());
}

TEST_F(Physics3DTest, TriggerBeginStayAndEndWhileABodyPassesThrough) {
    ContactLog3D* zoneLog = nullptr;
    GameObject* ball = nullptr;
    test.LoadScene([&](Scene& scene) {
        GameObject& zone = scene.CreateGameObject("Zone");
        zone.transform().SetPosition({0, 0, 0});
        auto& box = zone.AddComponent<BoxCollider>();
        box.SetSize({2, 2, 2});
        box.SetIsTrigger(true);
        zoneLog = &zone.AddComponent<ContactLog3D>();
        ball = &Ball(scene, "Ball", {-3, 0, 0});
        // Without gravity the ball keeps to a straight line through the zone's centre.
        ball->GetComponent<Rigidbody>()->SetUseGravity(false);
        ball->GetComponent<Rigidbody>()->SetVelocity({2, 0, 0});
    });
    // Four seconds at 2 m/s carry the ball from x = -3 to about 5, well past the zone, so the end
    // has been delivered too.
    Steps(200);
    auto began = zoneLog->Of("overlapBegan");
    auto stays = zoneLog->Of("overlapStay");
    auto ended = zoneLog->Of("overlapEnded");
    ASSERT_EQ(began.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(began[0].otherTag, "Player");
    // From x = -1.5 to 1.5 at 2 m/s.
    EXPECT_NEAR(ended[0].time - began[0].time, 1.5, 3 * kStep);
    ASSERT_FALSE(stays.empty());
    // The first stay arrives in the same step as the begin, not one step later.
    EXPECT_DOUBLE_EQ(stays.front().time, began[0].time);
    // Consecutive stays lie one step apart, so no step of the overlap is skipped or reported
    // twice.
    for (size_t i = 1; i < stays.size(); ++i) EXPECT_NEAR(stays[i].time - stays[i - 1].time, kStep, 1e-9);
    EXPECT_GT(ball->transform().position().x, 1.5f) << "a trigger does not stop the body";
    EXPECT_TRUE(zoneLog->Of("began").empty());
}

TEST_F(Physics3DTest, KinematicBodyFollowsItsTransformAndPushesDynamicBodies) {
    GameObject* hand = nullptr;
    GameObject* ball = nullptr;
    ContactLog3D* log = nullptr;
    test.LoadScene([&](Scene& scene) {
        Ground(scene);
        hand = &scene.CreateGameObject("Hand");
        hand->transform().SetPosition({-2, 1.5f, 0});
        hand->AddComponent<Rigidbody>().SetIsKinematic(true);
        hand->AddComponent<SphereCollider>().SetRadius(0.5f);
        log = &hand->AddComponent<ContactLog3D>();
        ball = &Ball(scene, "Ball", {0, 1.5f, 0});
        // Keeps the ball at the hand's height, so the push is along x only.
        ball->GetComponent<Rigidbody>()->SetUseGravity(false);
    });
    // Moving a little before each single step gives the simulation a new pose every time: 40 moves
    // of 0.05 take the hand from x = -2 to 0.
    for (int i = 0; i < 40; ++i) {
        hand->transform().Translate({0.05f, 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(hand->transform().position().x, 0.0f, 1e-4f) << "not moved by the simulation";
    // Two radii of 0.5 keep the centres 1.0 apart, so a ball ahead of a hand at 0 is at about 1.0
    // or beyond; 0.9 leaves room for slight penetration.
    EXPECT_GT(ball->transform().position().x, 0.9f) << "pushed ahead of the hand";
    auto began = log->Of("began");
    ASSERT_FALSE(began.empty());
    EXPECT_EQ(began[0].otherTag, "Player");
    for (const auto& entry : began) EXPECT_NE(entry.otherTag, "Ground") << "a kinematic body does not hit static ones";
}

TEST_F(Physics3DTest, GravitySwitchAndColliderDisableTakeEffectAtTheNextStep) {
    GameObject* ball = nullptr;
    GameObject* ground = nullptr;
    test.LoadScene([&](Scene& scene) {
        ground = &Ground(scene);
        ball = &Ball(scene, "Ball", {0, 5, 0});
    });
    // In 0.2 s the ball drops only about 0.2 m from y = 5, so it is still in free fall when
    // gravity is switched off.
    Steps(10);
    auto* body = ball->GetComponent<Rigidbody>();
    body->SetUseGravity(false);
    const float speed = body->velocity().y;
    Steps(10);
    EXPECT_NEAR(body->velocity().y, speed, 1e-3f) << "no more acceleration";
    body->SetUseGravity(true);
    // Done while the ball is still above the ground, so only the missing shape can let it through.
    // Two seconds of falling cover about 20 m, far beyond the limit checked.
    ground->GetComponent<Collider3D>()->SetEnabled(false);
    Steps(100);
    EXPECT_LT(ball->transform().position().y, -1.0f) << "fell through the disabled ground";
    EXPECT_FALSE(ground->GetComponent<Collider3D>()->hasShape());
}

TEST_F(Physics3DTest, TriggerOnAMovingBodyFollowsItAndMeetsStaticColliders) {
    ContactLog3D* log = nullptr;
    GameObject* ball = nullptr;
    test.LoadScene([&](Scene& scene) {
        Ground(scene);
        ball = &Ball(scene, "Ball", {0, 4, 0});
        // The sensor has no body of its own and rides on the ball's as a child.
        GameObject& sensor = scene.CreateGameObject("Sensor", ball);
        auto& box = sensor.AddComponent<BoxCollider>();
        box.SetSize({0.5f, 0.5f, 0.5f});
        // The box spans 0.35 to 0.85 below the ball's centre, so it sticks out 0.35 under the
        // ball. Were it solid, the ball would rest at y = 1.35 instead of 1.0.
        box.SetCenter({0, -0.6f, 0});
        box.SetIsTrigger(true);
        log = &sensor.AddComponent<ContactLog3D>();
    });
    Steps(150);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f) << "the trigger does not hold the body up";
    auto began = log->Of("overlapBegan");
    // One begin also shows that the sensor does not report the ball it rides on.
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0].otherTag, "Ground");
    // With the ball at rest at y = 1.0 the box reaches down to 0.15, inside the ground, so the
    // overlap never ends.
    EXPECT_TRUE(log->Of("overlapEnded").empty());
}

// One case of the force test: the pull in newtons and whether the joint's reading must exceed the
// threshold of 120.
struct Pull {
    const char* name;
    float force;
    bool aboveThreshold;
};

class FixedJointForceTest : public Physics3DTest, public ::testing::WithParamInterface<Pull> {};

// A game compares the joint's force with 120 to decide that the player shook the creature loose.
TEST_P(FixedJointForceTest, JointAddedAtRunTimeReportsThePullingForce) {
    constexpr float kThreshold = 120.0f;
    GameObject* anchor = nullptr;
    GameObject* creature = nullptr;
    test.LoadScene([&](Scene& scene) {
        anchor = &scene.CreateGameObject("Hand");
        // A kinematic anchor does not give way, so the joint has to carry the whole pull.
        anchor->AddComponent<Rigidbody>().SetIsKinematic(true);
        anchor->AddComponent<SphereCollider>().SetRadius(0.2f);
        creature = &scene.CreateGameObject("Creature");
        creature->transform().SetPosition({0.5f, 0, 0});
        creature->AddComponent<Rigidbody>().SetUseGravity(false);
        creature->AddComponent<SphereCollider>().SetRadius(0.2f);
    });
    // Lets the simulation run with both bodies before the joint is added, so this covers joining
    // bodies that are already being simulated.
    Steps(2);
    auto& joint = creature->AddComponent<FixedJoint>();
    joint.SetConnectedBody(anchor->GetComponent<Rigidbody>());
    creature->AddComponent<Puller>().force = {GetParam().force, 0, 0};
    Steps(20);
    ASSERT_TRUE(joint.isConnected());
    // Ten percent allows 45 to 55 for the gentle pull and 180 to 220 for the hard one, so neither
    // comes near 120 and the comparison below cannot tip over.
    EXPECT_NEAR(glm::length(joint.currentForce()), GetParam().force, GetParam().force * 0.1f);
    EXPECT_EQ(glm::length(joint.currentForce()) > kThreshold, GetParam().aboveThreshold);
    EXPECT_NEAR(creature->transform().position().x, 0.5f, 0.05f) << "held in place";

    // A Ref can be tested after the joint is destroyed, where the plain reference would dangle.
    Ref<FixedJoint> held(&joint);
    if (GetParam().aboveThreshold) {
        Destroy(anchor);  // the hand goes; the joint must not fall back onto the world
    } else {
        Destroy(&joint);
    }
    // Even the gentle pull, 50 N on 1 kg, moves a free creature about 1 m in these 0.2 s, so
    // passing 0.6 from 0.5 clearly separates free from held.
    Steps(10);
    EXPECT_GT(creature->transform().position().x, 0.6f) << "free once the joint or its other body is destroyed";
    // Either outcome is accepted: the joint component is gone, or it survives its lost partner but
    // connects nothing.
    EXPECT_TRUE(!held || !held->isConnected());
}

INSTANTIATE_TEST_SUITE_P(Pulls, FixedJointForceTest,
                         ::testing::Values(Pull{"Gentle", 50.0f, false}, Pull{"Hard", 200.0f, true}),
                         [](const ::testing::TestParamInfo<Pull>& info) { return std::string(info.param.name); });

TEST_F(Physics3DTest, JointBreaksAboveItsBreakForce) {
    GameObject* creature = nullptr;
    ContactLog3D* log = nullptr;
    Ref<FixedJoint> joint;
    test.LoadScene([&](Scene& scene) {
        creature = &scene.CreateGameObject("Creature");
        creature->AddComponent<Rigidbody>().SetUseGravity(false);
        creature->AddComponent<SphereCollider>().SetRadius(0.2f);
        // No connected body is set, so the joint holds the creature in place in the world.
        auto& fixed = creature->AddComponent<FixedJoint>();
        fixed.SetBreakForce(100.0f);
        joint = &fixed;
        creature->AddComponent<Puller>().force = {0, 60, 0};
        log = &creature->AddComponent<ContactLog3D>();
    });
    // The pull of 60 stays under the break force of 100 for ten steps, which shows that the later
    // break comes from the larger force and not from the time spent pulling.
    Steps(10);
    EXPECT_TRUE(joint) << "60 N holds";
    creature->GetComponent<Puller>()->force = {0, 200, 0};
    Steps(10);
    // One callback only, although the pull goes on after the break.
    ASSERT_EQ(log->Of("jointBroken").size(), 1u);
    EXPECT_GT(log->brokenForce, 100.0f);
    EXPECT_FALSE(joint) << "a broken joint is destroyed";
    // Once free, the creature is accelerated upwards by the continuing pull.
    EXPECT_GT(creature->transform().position().y, 0.05f);
}

// One unusable collider: a name for the test case and a function that adds it to the given object.
struct BadShape {
    const char* name;
    std::function<void(GameObject&)> add;
};

class BadShape3DTest : public Physics3DTest, public ::testing::WithParamInterface<BadShape> {};

TEST_P(BadShape3DTest, IsRefusedWithALoggedErrorAndTheStepGoesOn) {
    GameObject* ball = nullptr;
    test.LoadScene([&](Scene& scene) {
        Ground(scene);
        ball = &Ball(scene, "Ball", {0, 3, 0});
        GameObject& bad = scene.CreateGameObject("Bad");
        // The bad object has a body as well, so the step must also cope with a body whose only
        // collider was refused.
        bad.AddComponent<Rigidbody>();
        GetParam().add(bad);
    });
    Steps(150);
    // One error over 150 steps: the refusal is logged once and not repeated every step.
    EXPECT_EQ(test.log().Count(LogLevel::Error, "Physics3D: refused the collider of 'Bad'"), 1);
    // The ball still lands at its usual height, so the refused shape did not disturb the rest of
    // the world.
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);
}

// The box has no height, one sphere has a radius under the 1e-3 minimum and the other a NaN
// radius, which the finite test catches.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BadShape3DTest,
    ::testing::Values(BadShape{"ZeroBox", [](GameObject& o) { o.AddComponent<BoxCollider>().SetSize({1, 0, 1}); }},
                      BadShape{"ZeroSphere", [](GameObject& o) { o.AddComponent<SphereCollider>().SetRadius(0.0f); }},
                      BadShape{"NaNSphere", [](GameObject& o) { o.AddComponent<SphereCollider>().SetRadius(std::nanf("")); }},
                      BadShape{"FlatMesh",
                               [](GameObject& o) {
                                   // All four points have y = 0, so their hull is flat and
                                   // encloses no volume.
                                   o.AddComponent<MeshCollider>().SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
                               }}),
    [](const ::testing::TestParamInfo<BadShape>& info) { return std::string(info.param.name); });

TEST_F(Physics3DTest, NonFiniteValuesAreRefused) {
    GameObject* ball = nullptr;
    test.LoadScene([&](Scene& scene) {
        Ground(scene);
        ball = &Ball(scene, "Ball", {0, 3, 0});
    });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both calls return before storing anything, so the ball keeps falling as if they had not been
    // made.
    ball->GetComponent<Rigidbody>()->SetVelocity({nan, 0, 0});
    ball->GetComponent<Rigidbody>()->AddForce({0, nan, 0});
    EXPECT_EQ(test.log().Count(LogLevel::Error, "Physics3D: refused a non-finite velocity of 'Ball'"), 1);
    EXPECT_EQ(test.log().Count(LogLevel::Error, "Physics3D: refused a non-finite force of 'Ball'"), 1);
    // A few steps first give the body a finite simulated pose that can replace the bad one.
    Steps(5);
    // The NaN goes in through the transform, past the body's own setters, so it can only be caught
    // when the world reads the transform in the next step.
    ball->transform().SetPosition({nan, 2, 0});
    Steps(200);
    // Once, although 200 steps follow: the finite pose written back leaves nothing to refuse in
    // later steps.
    EXPECT_EQ(test.log().Count(LogLevel::Error, "Physics3D: refused a non-finite position of 'Ball'"), 1);
    EXPECT_TRUE(std::isfinite(ball->transform().position().x)) << "the body's sound pose was written back";
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);
}

// Destroys both objects of the contact at once.
class Sweeper3D : public Component {
public:
    void OnContactBegan3D(const Collision3D& collision) override {
        // The other object goes first and the component's own object last, while its callback is
        // still running. This relies on destroyed objects staying valid until the end of the
        // frame.
        DestroyImmediate(collision.gameObject);
        DestroyImmediate(&gameObject());
    }
};

TEST_F(Physics3DTest, DestroyingObjectsInsideTheirContactCallbackIsSafe) {
    test.LoadScene([&](Scene& scene) {
        Ground(scene);
        Ball(scene, "Ball", {0, 2, 0}).AddComponent<Sweeper3D>();
    });
    // The ball falls 1 m in about 0.45 s, so the contact and both destructions happen well within
    // these two seconds.
    Steps(100);
    // The ground and the ball held the only 3D components, so the world ends with them.
    EXPECT_EQ(PhysicsWorld3D::Current(), nullptr) << "nothing left to simulate";
    GameObject* ball = nullptr;
    // A second scene shows that a new world starts up and simulates normally after the first one
    // ended from within a callback.
    test.LoadScene([&](Scene& scene) {
        Ground(scene);
        ball = &Ball(scene, "Ball", {0, 3, 0});
    });
    Steps(150);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);
    EXPECT_EQ(test.log().Count(LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace engine::testing
