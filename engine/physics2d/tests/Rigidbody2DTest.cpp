/*
 * Covers how 2D bodies and colliders behave over time: falling and resting, forces, kinematic
 * moves, constraints, scale changes, and input that must be refused. Data flows both ways, and the
 * tests check each direction: a moved transform places the body at the next step, and a simulated
 * body writes its position back to the transform. Most expected values are simple mechanics over
 * 0.02 s steps, often with gravity scaled to zero so that a single effect can be measured. Setters
 * are called both inside the build lambda and after it, because both must work.
 */
#include "engine/physics2d/tests/PhysicsTestScene.h"

#include "engine/physics2d/EdgeCollider2D.h"
#include "engine/physics2d/PolygonCollider2D.h"

#include <cmath>
#include <limits>

namespace engine::testing {
namespace {

using Rigidbody2DTest = PhysicsTest;

TEST_F(Rigidbody2DTest, BoxFallsAndComesToRestOnTheGround) {
    GameObject* box = nullptr;
    Build([&](Scene& scene) {
        Ground(scene);
        box = &Box(scene, "Box", {0, 3});
    });
    Steps(20);
    EXPECT_LT(box->transform().position().y, 3.0f) << "gravity pulls the body and the transform follows";
    // 200 steps make 4 s in all; the 2 m fall takes about 0.64 s and the rest lets the box settle
    // and go to sleep.
    Steps(180);
    auto* body = box->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.02f);  // ground top 0.5 + half box
    EXPECT_NEAR(box->transform().position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 1e-3f);
    EXPECT_TRUE(body->IsSleeping());
}

TEST_F(Rigidbody2DTest, MovedTransformTeleportsTheBody) {
    GameObject* box = nullptr;
    Build([&](Scene& scene) { box = &Box(scene, "Box", {0, 0}); });
    // Without gravity the body stays exactly where the transform put it, so the tight tolerance
    // holds.
    box->GetComponent<Rigidbody2D>()->SetGravityScale(0.0f);
    Steps(1);
    box->transform().SetPosition({5, 7, 0});
    Steps(1);
    EXPECT_NEAR(box->GetComponent<Rigidbody2D>()->position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(box->GetComponent<Rigidbody2D>()->position().y, 7.0f, 1e-4f);
}

TEST_F(Rigidbody2DTest, VelocityImpulseForceAndTorqueMoveTheBody) {
    GameObject* box = nullptr;
    Build([&](Scene& scene) { box = &Box(scene, "Box", {0, 0}); });
    auto* body = box->GetComponent<Rigidbody2D>();
    body->SetGravityScale(0.0f);
    body->SetMass(2.0f);
    EXPECT_NEAR(body->mass(), 2.0f, 1e-5f);

    body->AddForce({4, 0}, ForceMode2D::Impulse);  // 4 N*s on 2 kg
    // An impulse changes the velocity at once, with no step in between: 4 / 2 = 2 m/s.
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-4f);

    body->SetVelocity({0, 0});
    body->AddForce({0, 100});  // one step of 100 N on 2 kg
    Steps(1);
    // A plain force acts during the step: 100 / 2 * 0.02 = 1 m/s.
    EXPECT_NEAR(body->velocity().y, 100.0f / 2.0f * kStep, 1e-3f);

    body->SetVelocity({0, 0});
    body->AddTorque(1.0f, ForceMode2D::Impulse);
    EXPECT_GT(body->angularVelocity(), 0.0f);
    // Clears the spin from the torque, so the next check sees only what the off-centre push adds.
    body->SetAngularVelocity(0.0f);
    body->AddForceAtPosition({0, 1}, body->worldCenterOfMass() + glm::vec2(0.5f, 0), ForceMode2D::Impulse);
    EXPECT_GT(body->angularVelocity(), 0.0f) << "an upward push right of the centre turns counter-clockwise";
    // The offset does not reduce the linear part: an impulse of 1 on 2 kg still gives 0.5 m/s.
    EXPECT_NEAR(body->velocity().y, 0.5f, 1e-4f);
}

TEST_F(Rigidbody2DTest, KinematicMovePositionArrivesInOneStepAndPushesDynamicBodies) {
    GameObject* pusher = nullptr;
    GameObject* box = nullptr;
    Build([&](Scene& scene) {
        pusher = &scene.CreateGameObject("Pusher");
        auto& body = pusher->AddComponent<Rigidbody2D>();
        body.SetBodyType(RigidbodyType2D::Kinematic);
        pusher->AddComponent<CircleCollider2D>().SetRadius(0.5f);
        box = &Box(scene, "Box", {1.2f, 0});
        box->GetComponent<Rigidbody2D>()->SetGravityScale(0.0f);
    });
    auto* body = pusher->GetComponent<Rigidbody2D>();
    // The gap is 1.2 - 0.5 - 0.5 = 0.2 m and each move covers 0.1 m, so the pusher reaches the box
    // after about two steps. Targets are absolute positions, not offsets.
    for (int i = 1; i <= 10; ++i) {
        body->MovePosition({0.1f * static_cast<float>(i), 0});
        Steps(1);
        EXPECT_NEAR(pusher->transform().position().x, 0.1f * static_cast<float>(i), 1e-4f);
    }
    EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 1e-5f) << "the move does not leave a velocity behind";
    EXPECT_GT(box->transform().position().x, 1.3f) << "the box was pushed";
    body->MoveRotation(90.0f);
    Steps(1);
    EXPECT_NEAR(body->rotation(), 90.0f, 1e-3f);
}

TEST_F(Rigidbody2DTest, ConstraintsFreezeAxes) {
    GameObject* box = nullptr;
    Build([&](Scene& scene) { box = &Box(scene, "Box", {0, 5}); });
    auto* body = box->GetComponent<Rigidbody2D>();
    body->SetConstraints(RigidbodyConstraints2D::FreezePositionY | RigidbodyConstraints2D::FreezeRotation);
    body->SetVelocity({1, 0});
    // The frozen rotation must absorb this impulse; the angle is still zero after the run.
    body->AddTorque(10.0f, ForceMode2D::Impulse);
    Steps(25);
    EXPECT_NEAR(box->transform().position().y, 5.0f, 1e-4f);
    // The x axis is left free: 25 steps are 0.5 s at 1 m/s.
    EXPECT_NEAR(box->transform().position().x, 0.5f, 1e-3f);
    EXPECT_NEAR(body->rotation(), 0.0f, 1e-4f);
    EXPECT_NEAR(body->mass(), 1.0f, 1e-5f) << "freezing rotation keeps the set mass";

    body->SetConstraints(RigidbodyConstraints2D::None);
    Steps(10);
    EXPECT_LT(box->transform().position().y, 5.0f);
}

// The velocity and the impulse are given inside the build lambda and must be kept until the body
// exists. They also have to add up: the impulse of 3 on 1 kg sets y without losing the x velocity
// of 2.
TEST_F(Rigidbody2DTest, ValuesSetBeforeActivationApplyWhenTheBodyIsMade) {
    GameObject* box = nullptr;
    Build([&](Scene& scene) {
        box = &Box(scene, "Box", {0, 0});
        auto* body = box->GetComponent<Rigidbody2D>();
        body->SetGravityScale(0.0f);
        body->SetVelocity({2, 0});
        body->AddForce({0, 3}, ForceMode2D::Impulse);
    });
    Steps(1);
    auto* body = box->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(body->velocity().y, 3.0f, 1e-4f);
}

TEST_F(Rigidbody2DTest, ColliderFollowsTheTransformScale) {
    GameObject* knob = nullptr;
    Build([&](Scene& scene) {
        knob = &scene.CreateGameObject("Knob");
        knob->transform().SetLocalScale({2, 2, 1});
        knob->AddComponent<CircleCollider2D>().SetRadius(0.5f);
    });
    Steps(1);
    // The scaled radius is 0.5 * 2 = 1, so a point at 0.9 lies inside; at scale 1 it lies outside
    // and 0.4 still lies inside.
    EXPECT_NE(Physics2D::OverlapPoint({0.9f, 0}), nullptr);
    knob->transform().SetLocalScale({1, 1, 1});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0}), nullptr);
    EXPECT_NE(Physics2D::OverlapPoint({0.4f, 0}), nullptr);
}

TEST_F(Rigidbody2DTest, DisabledColliderTakesNoPart) {
    GameObject* box = nullptr;
    GameObject* ground = nullptr;
    Build([&](Scene& scene) {
        ground = &Ground(scene);
        box = &Box(scene, "Box", {0, 2});
    });
    ground->GetComponent<BoxCollider2D>()->SetEnabled(false);
    // 40 steps are 0.8 s, a fall of over 3 m from y = 2; with the ground in place the box would
    // stop at y = 1.
    Steps(40);
    EXPECT_LT(box->transform().position().y, 0.0f) << "fell through the disabled ground";
    EXPECT_FALSE(ground->GetComponent<BoxCollider2D>()->hasShapes());
}

TEST_F(Rigidbody2DTest, GravityChangeWakesRestingBodies) {
    GameObject* box = nullptr;
    Build([&](Scene& scene) {
        Ground(scene);
        // Starts at its resting height, so it only has to fall asleep.
        box = &Box(scene, "Box", {0, 1.0f});
    });
    Steps(150);
    // If the box were still awake, the rest of the test would prove nothing about waking.
    ASSERT_TRUE(box->GetComponent<Rigidbody2D>()->IsSleeping());
    Physics2D::SetGravity({0, 9.81f});
    // 0.6 s of upward gravity lifts the box by about 1.8 m, from 1 to about 2.8.
    Steps(30);
    EXPECT_GT(box->transform().position().y, 2.0f);
}

// A belt: each step the body jumps ahead and is moved back by a physics move, so its surface carries
// what rests on it.
class Belt : public Component {
public:
    void OnPhysicsStep() override {
        auto* body = GetComponent<Rigidbody2D>();
        // Must be read before the jump, as it is also the target that brings the belt back.
        const glm::vec2 p = body->position();
        body->SetPosition(p + glm::vec2(-speed * Time::fixedDeltaTime(), 0));
        // At 1 m/s the belt jumps 0.02 m to the left and moves 0.02 m to the right within the
        // step. It ends where it began, but contacts see a surface moving at +1 m/s.
        body->MovePosition(p);
    }
    float speed = 1.0f;
};

TEST_F(Rigidbody2DTest, BeltMovedAheadAndBackCarriesWhatRestsOnIt) {
    GameObject* belt = nullptr;
    GameObject* crate = nullptr;
    Build([&](Scene& scene) {
        belt = &scene.CreateGameObject("Belt");
        belt->AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
        belt->AddComponent<BoxCollider2D>().SetSize({20, 1});
        belt->AddComponent<Belt>();
        crate = &Box(scene, "Crate", {0, 1.0f});
    });
    Steps(50);
    // The first second lets the crate settle and pick up the belt's speed; only the next one is
    // measured.
    const float start = crate->transform().position().x;
    Steps(50);
    EXPECT_NEAR(crate->transform().position().x - start, 1.0f, 0.15f) << "about 1 m/s";
    EXPECT_NEAR(belt->transform().position().x, 0.0f, 1e-4f) << "the belt stays in place";
}

// ---- bad input ----

struct BadCollider {
    const char* name;
    // Receives an object that already has a rigidbody and must add exactly one collider, as the
    // test asserts.
    std::function<void(GameObject&)> add;
};

class BadColliderTest : public PhysicsTest, public ::testing::WithParamInterface<BadCollider> {};

// The healthy box shares the world with the bad collider, so its normal landing shows that a
// refusal does not stop the simulation.
TEST_P(BadColliderTest, IsRefusedWithALoggedErrorAndTheStepGoesOn) {
    GameObject* bad = nullptr;
    GameObject* box = nullptr;
    Build([&](Scene& scene) {
        Ground(scene);
        box = &Box(scene, "Box", {0, 3});
        bad = &scene.CreateGameObject("Bad");
        bad->AddComponent<Rigidbody2D>();
        GetParam().add(*bad);
    });
    Steps(100);
    // A count of one after 100 steps means that a refused shape is not tried and reported again at
    // each step.
    EXPECT_EQ(test.log().Count(LogLevel::Error, "Physics2D: refused the collider of 'Bad'"), 1) << "logged once";
    auto colliders = bad->GetComponents<Collider2D>();
    ASSERT_EQ(colliders.size(), 1u);
    EXPECT_FALSE(colliders[0]->hasShapes());
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.02f) << "the rest of the world steps";
}

// Each row leaves a shape without usable extent: no width, a height scaled to zero, a zero or NaN
// radius, three points on one line, or an edge whose two ends coincide.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BadColliderTest,
    ::testing::Values(
        BadCollider{"ZeroBox", [](GameObject& o) { o.AddComponent<BoxCollider2D>().SetSize({0, 1}); }},
        BadCollider{"ZeroScaledBox", [](GameObject& o) {
                        o.transform().SetLocalScale({1, 0, 1});
                        o.AddComponent<BoxCollider2D>();
                    }},
        BadCollider{"ZeroCircle", [](GameObject& o) { o.AddComponent<CircleCollider2D>().SetRadius(0.0f); }},
        BadCollider{"NaNCircle", [](GameObject& o) { o.AddComponent<CircleCollider2D>().SetRadius(std::nanf("")); }},
        BadCollider{"FlatPolygon", [](GameObject& o) { o.AddComponent<PolygonCollider2D>().SetPoints({{0, 0}, {1, 0}, {2, 0}}); }},
        BadCollider{"PointEdge", [](GameObject& o) { o.AddComponent<EdgeCollider2D>().SetPoints({{1, 1}, {1, 1}}); }}),
    [](const ::testing::TestParamInfo<BadCollider>& info) { return std::string(info.param.name); });

// Each refused call must log its own message and leave the body's state as it was, so the box
// still falls and lands as usual.
TEST_F(Rigidbody2DTest, NonFinitePositionsAndVelocitiesAreRefused) {
    GameObject* box = nullptr;
    Build([&](Scene& scene) {
        Ground(scene);
        box = &Box(scene, "Box", {0, 3});
    });
    auto* body = box->GetComponent<Rigidbody2D>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    body->SetVelocity({nan, 0});
    body->AddForce({0, std::numeric_limits<float>::infinity()});
    body->MovePosition({nan, nan});
    EXPECT_EQ(test.log().Count(LogLevel::Error, "Physics2D: refused a non-finite velocity of 'Box'"), 1);
    EXPECT_EQ(test.log().Count(LogLevel::Error, "Physics2D: refused a non-finite force of 'Box'"), 1);
    EXPECT_EQ(test.log().Count(LogLevel::Error, "Physics2D: refused a non-finite position of 'Box'"), 1);
    Steps(5);
    // Now the bad value comes in through the transform. It is reported with the same message as
    // MovePosition, so the count goes from 1 to 2, and only once over the five steps.
    box->transform().SetPosition({nan, 1, 0});
    Steps(5);
    EXPECT_EQ(test.log().Count(LogLevel::Error, "Physics2D: refused a non-finite position of 'Box'"), 2);
    Steps(200);
    EXPECT_TRUE(std::isfinite(body->position().x));
    EXPECT_NEAR(body->position().y, 1.0f, 0.02f);
    // The body kept its last good position, and writing it back replaces the NaN in the transform.
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.02f);
    EXPECT_TRUE(std::isfinite(box->transform().position().x)) << "the body wrote a sound position back";
}

}  // namespace
}  // namespace engine::testing
