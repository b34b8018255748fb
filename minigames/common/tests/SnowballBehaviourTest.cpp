/*
 * Checks which colliders a snowball passes through: its own thrower, and both hands under certain
 * flight conditions. Tests call Build for a scene with two hands, two players and one snowball,
 * then read the ignored pairs back from Physics2D. Those settings are reached through static
 * calls, so the fixture resets them before and after each test.
 */
#include "minigames/common/SnowballBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

class SnowballBehaviourTest : public ::testing::Test {
protected:
    SnowballBehaviourTest() { engine::Physics2D::ResetSettings(); }
    ~SnowballBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    void Build(Agent thrower) {
        engine.LoadScene([&](engine::Scene& scene) {
            for (int i = 0; i < 2; ++i) {
                engine::GameObject& hand = scene.CreateGameObject("Hand");
                hand.SetTag("Paddle");
                hands[i] = &hand.AddComponent<engine::CircleCollider2D>();
            }
            // This hand has the tag but no collider, so a search by tag meets three objects while
            // the list of colliders must still hold two.
            scene.CreateGameObject("Bare hand").SetTag("Paddle");
            for (int i = 0; i < 2; ++i) {
                engine::GameObject& player = scene.CreateGameObject(i == 0 ? "One" : "Two");
                player.SetTag(i == 0 ? "Player1" : "Player2");
                bodies[i] = &player.AddComponent<engine::BoxCollider2D>();
            }
            engine::GameObject& object = scene.CreateGameObject("Snowball");
            object.transform().SetPosition({0.0f, 20.0f, 0.0f});
            rigidbody = &object.AddComponent<engine::Rigidbody2D>();
            // Without gravity the velocity a test sets stays as given; {7, 2} would otherwise drop
            // below the climbing limit within its frames.
            rigidbody->SetGravityScale(0.0f);
            collider = &object.AddComponent<engine::CircleCollider2D>();
            snowball = &object.AddComponent<SnowballBehaviour>();
            snowball->player = thrower;
        });
        engine.RunFrames(1);
    }

    bool HandsIgnored() const {
        return engine::Physics2D::GetIgnoreCollision(*collider, *hands[0]) &&
               engine::Physics2D::GetIgnoreCollision(*collider, *hands[1]);
    }

    engine::testing::TestEngine engine;
    engine::Collider2D* hands[2]{};
    engine::Collider2D* bodies[2]{};
    engine::Rigidbody2D* rigidbody = nullptr;
    engine::Collider2D* collider = nullptr;
    SnowballBehaviour* snowball = nullptr;
};

TEST_F(SnowballBehaviourTest, FindsTheHandsAndNeverTouchesItsOwnThrower) {
    Build(Agent::PlayerTwo);
    EXPECT_EQ(snowball->handCollidersToIgnore.size(), 2u);
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*collider, *bodies[1]));
    EXPECT_FALSE(engine::Physics2D::GetIgnoreCollision(*collider, *bodies[0]));
}

TEST_F(SnowballBehaviourTest, HandsAreIgnoredOnlyWhileItFliesFastUpAndAway) {
    struct Step {
        Agent player;
        glm::vec2 velocity;
        bool ignored;
    };
    // Both limits are inclusive: {7, 2} counts, while {6.9, 5} is too slow sideways and {-7, 1.9}
    // climbs too little. Away means positive x for PlayerOne and negative x for PlayerTwo, so {8,
    // 3} gives them opposite results.
    const Step steps[] = {
        {Agent::PlayerOne, {8, 3}, true},  {Agent::PlayerOne, {8, 1}, false}, {Agent::PlayerOne, {7, 2}, true},
        {Agent::PlayerOne, {-8, 3}, false}, {Agent::PlayerOne, {6.9f, 5}, false},
        {Agent::PlayerTwo, {-8, 3}, true}, {Agent::PlayerTwo, {8, 3}, false}, {Agent::PlayerTwo, {-7, 2}, true},
        {Agent::PlayerTwo, {-7, 1.9f}, false},
    };
    Agent built = Agent::Environment;
    for (const Step& s : steps) {
        // Steps of one thrower share a scene, so hands must also become solid again when a true
        // step is followed by a false one.
        if (s.player != built) {
            Build(s.player);
            built = s.player;
        }
        rigidbody->SetVelocity(s.velocity);
        engine.RunFrames(3);
        EXPECT_EQ(HandsIgnored(), s.ignored) << s.velocity.x << ", " << s.velocity.y;
        EXPECT_EQ(snowball->isIgnoringCollisions, s.ignored);
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
