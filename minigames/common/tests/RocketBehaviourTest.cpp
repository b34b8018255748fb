/*
 * Flies a rocket at a fixed target and checks its heading, its mirroring, its speed and the
 * explosion it leaves. Build makes a new scene with the rocket and a box around the target, and
 * the box's collider can be switched off to take away what sets the rocket off. Tests then run
 * frames and read the rocket's transform and velocity, or look for the explosion by its tag.
 */
#include "minigames/common/RocketBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// Holds the rocket of the latest Build; each call loads a new scene, so older rocket pointers must
// not be used.
class RocketBehaviourTest : public ::testing::Test {
protected:
    RocketBehaviourTest() { engine::Physics2D::ResetSettings(); }
    ~RocketBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    // A rocket at `from` aimed at `target`, and a box around the target.
    void Build(glm::vec3 from, glm::vec3 target, bool boxEnabled = true) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& box = scene.CreateGameObject("Runner");
            box.transform().SetPosition(target);
            box.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 1.0f});
            box.GetComponent<engine::BoxCollider2D>()->SetEnabled(boxEnabled);
            engine::GameObject& object = scene.CreateGameObject("Rocket");
            object.transform().SetPosition(from);
            auto& body = object.AddComponent<engine::Rigidbody2D>();
            // Gravity would bend the path and change the velocity that the tests compare.
            body.SetGravityScale(0.0f);
            object.AddComponent<engine::CircleCollider2D>().SetIsTrigger(true);
            rocket = &object.AddComponent<RocketBehaviour>();
            rocket->targetCoordinate = target;
            rocket->speed = 4.0f;
            // The tag is how the tests find the explosion, as they have no pointer to what the
            // rocket spawns.
            rocket->explosionTemplate = engine::Prefab{"Explosion", [](engine::GameObject& root) { root.SetTag("Explosion"); }};
        });
    }

    engine::testing::TestEngine engine;
    RocketBehaviour* rocket = nullptr;
};

// The first case goes 4 right and 3 down, a distance of 5, so speed 4 splits into 3.2 and -2.4. A
// target to the left mirrors the rocket through a negative y scale, while one straight below
// leaves it unmirrored.
TEST_F(RocketBehaviourTest, TurnsMirrorsAndFliesAtItsTarget) {
    struct Case {
        glm::vec3 from, target;
        float degrees;
        float scaleY;
        glm::vec2 velocity;
    };
    const Case cases[] = {
        {{0, 8, 0}, {4, 5, 0}, -36.8699f, 1.0f, {3.2f, -2.4f}},
        {{0, 8, 0}, {-4, 5, 0}, -143.1301f, -1.0f, {-3.2f, -2.4f}},
        {{0, 8, 0}, {0, 2, 0}, -90.0f, 1.0f, {0.0f, -4.0f}},
    };
    for (const Case& c : cases) {
        Build(c.from, c.target);
        engine.RunFrames(1);
        EXPECT_NEAR(rocket->transform().localScale().y, c.scaleY, 1e-5f);
        const glm::vec3 euler = rocket->transform().eulerAngles();
        // Brings the angle from 0..360 into the signed range of the table: 323.13 becomes -36.87.
        const float z = euler.z > 180.0f ? euler.z - 360.0f : euler.z;
        EXPECT_NEAR(z, c.degrees, 1e-3f) << c.target.x;
        const glm::vec2 v = rocket->GetComponent<engine::Rigidbody2D>()->velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-4f);
    }
}

TEST_F(RocketBehaviourTest, ExplodesAtTheTargetOnReachingItAndStays) {
    Build({0, 8, 0}, {0, 4, 0});
    ASSERT_TRUE(engine.RunUntil([] { return engine::GameObject::FindWithTag("Explosion") != nullptr; }, 120));
    const engine::GameObject* explosion = engine::GameObject::FindWithTag("Explosion");
    EXPECT_NEAR(explosion->transform().position().x, 0.0f, 1e-5f);
    // The box reaches up to y 4.5, so the rocket touches it before arriving. The explosion at y 4
    // therefore sits at the target and not at the point of contact.
    EXPECT_NEAR(explosion->transform().position().y, 4.0f, 1e-5f);
    engine.RunFrames(2);
    // The rocket does not remove itself after exploding.
    EXPECT_FALSE(rocket->gameObject().IsDestroying());
}

TEST_F(RocketBehaviourTest, DisabledCollidersDoNotSetItOffAndARocketAtItsTargetStandsStill) {
    Build({0, 8, 0}, {0, 4, 0}, false);
    // As many frames as the explosion test allows at most, so a missing explosion is not just a
    // late one.
    engine.RunFrames(120);
    EXPECT_EQ(engine::GameObject::FindWithTag("Explosion"), nullptr);
    // Start and target coincide, so the direction has no length. Dividing by that length would
    // give NaN, which would fail the comparison with zero below.
    Build({2, 3, 0}, {2, 3, 0}, false);
    engine.RunFrames(1);
    const glm::vec2 v = rocket->GetComponent<engine::Rigidbody2D>()->velocity();
    EXPECT_EQ(v, glm::vec2(0.0f));
}

}  // namespace
}  // namespace Fizzmoor::Common
