/*
 * Checks DevidozBehaviour on its own by placing the hand and chest points and calling its contact
 * handler directly, with no real collision. Arms sets a pose and runs enough frames for it to be
 * sampled; Touch then hands in a contact and returns the velocity it gave the ball. The hit
 * counter, fed by onHitBall, shows whether a contact was accepted. Tests that expect a hit must
 * first put the channel into an active state.
 */
#include "minigames/volleyball/DevidozBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/eventbus/GameStateChannel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Fizzmoor::Volleyball {
namespace {

using Fizzmoor::Common::GameState;
using Key = Fizzmoor::Common::ObjectLabel::Key;

// A character with hand and chest points and a ball with a 1 kg body; contacts are handed in
// directly with the normal the engine would give (from the ball towards the character).
class DevidozBehaviourTest : public ::testing::Test {
protected:
    DevidozBehaviourTest() {
        // Physics settings are global, so they are reset here and again in the destructor to keep
        // tests from affecting one another.
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Devidoz");
            animator = &object.AddComponent<engine::Animator>();
            // This controller has no transition out of Toss, so the state stays visible after the
            // trigger and a test can still see it a frame later.
            animator->SetController(engine::AnimatorController::Create(
                "Devidoz",
                {{"IsWalking", engine::AnimatorControllerParameterType::Bool},
                 {"IsArmUp", engine::AnimatorControllerParameterType::Bool},
                 {"TossBall", engine::AnimatorControllerParameterType::Trigger}},
                {}, {{"Walk", "", 1.0f, ""}, {"Toss", "", 1.0f, ""}},
                {{"", "Toss", {{engine::AnimatorCondition::Mode::If, "TossBall", 0.0f}}, false, 1.0f, true}}, "Walk"));
            leftHand = &scene.CreateGameObject("LeftHand");
            rightHand = &scene.CreateGameObject("RightHand");
            chest = &scene.CreateGameObject("Chest");
            chest->transform().SetPosition({0.0f, 3.0f, 0.0f});
            character = &object.AddComponent<DevidozBehaviour>();
            character->gameStateChannel = channel;
            character->animator = animator;
            character->leftHand = leftHand;
            character->rightHand = rightHand;
            character->chest = chest;
            character->onHitBall.Add([this] { ++hits; });
            ball = &scene.CreateGameObject("Ball");
            ball->AddComponent<Fizzmoor::Common::ObjectLabel>().labels = {Key::Ball};
            ballBody = &ball->AddComponent<engine::Rigidbody2D>();
            // Without gravity, the frame run in Touch adds no falling speed to the measured
            // velocity.
            ballBody->SetGravityScale(0.0f);
            ballBody->SetUseAutoMass(false);
            // At a mass of 1 the velocity change equals the impulse, so tests can compare speeds
            // directly with the force multipliers.
            ballBody->SetMass(1.0f);
            ballCollider = &ball->AddComponent<engine::CircleCollider2D>();
        });
        // Runs after the references are set, since OnStarted needs the animator to turn walking
        // on.
        engine.RunFrames(1);
    }
    ~DevidozBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    void Arms(float leftY, float rightY) {
        leftHand->transform().SetPosition({-1.0f, leftY, 0.0f});
        rightHand->transform().SetPosition({1.0f, rightY, 0.0f});
        // Three frames match armCheckInterval: among any three consecutive frame counts one is
        // divisible by 3, so the new pose is sampled once.
        engine.RunFrames(3);
    }
    // Touches the ball along a rebound direction `degrees` from straight up; the ball's velocity
    // change.
    glm::vec2 Touch(float degrees) {
        // Clears what an earlier touch left behind, so the returned velocity comes from this
        // contact alone.
        ballBody->SetVelocity({0.0f, 0.0f});
        engine::Collision2D collision;
        collision.collider = ballCollider;
        collision.rigidbody = ballBody;
        collision.gameObject = ball;
        const float r = glm::radians(degrees);
        // The handler negates the normal, so the wanted direction goes in reversed: for 50 degrees
        // the normal is about (-0.77, -0.64) and the handler sees (0.77, 0.64).
        collision.contacts.push_back({{0.0f, 4.0f}, {-std::sin(r), -std::cos(r)}});
        character->OnContactBegan2D(collision);
        engine.RunFrames(1);
        return ballBody->velocity();
    }

    engine::testing::TestEngine engine;
    std::shared_ptr<Fizzmoor::Common::GameStateChannel> channel = std::make_shared<Fizzmoor::Common::GameStateChannel>();
    // These point to objects the loaded scene holds, so they must not be used once it is unloaded.
    engine::Animator* animator = nullptr;
    engine::GameObject* leftHand = nullptr;
    engine::GameObject* rightHand = nullptr;
    engine::GameObject* chest = nullptr;
    DevidozBehaviour* character = nullptr;
    engine::GameObject* ball = nullptr;
    engine::Rigidbody2D* ballBody = nullptr;
    engine::Collider2D* ballCollider = nullptr;
    int hits = 0;
};

TEST_F(DevidozBehaviourTest, WalksFromTheStartAndArmsAreUpOnlyWithBothHandsAtOrAboveTheChest) {
    EXPECT_TRUE(animator->GetBool("IsWalking"));
    struct Case {
        float left, right;
        bool up;
    };
    // The chest is at y 3, so the pair 3, 3 checks that equal height counts as up. The mixed pairs
    // check that either hand alone is not enough.
    for (const Case& c : {Case{4, 4, true}, Case{3, 3, true}, Case{4, 2, false}, Case{2, 4, false}, Case{1, 1, false}}) {
        Arms(c.left, c.right);
        EXPECT_EQ(character->IsArmsUp(), c.up) << c.left << "," << c.right;
        EXPECT_EQ(animator->GetBool("IsArmUp"), c.up);
    }
}

TEST_F(DevidozBehaviourTest, ReboundIsClampedWithinTheBoundsAndHarderWithArmsUp) {
    channel->gameState = GameState::Playing;
    struct Case {
        float armsY;  // both hands
        float degrees;
        float sentAt;
        float strength;
    };
    // Hands at 1 are below the chest at 3 and hands at 5 are above it. Directions that point
    // downwards are still sent up, on the side given by their sign: -120 becomes -38 and 170
    // becomes 38.
    const Case cases[] = {
        {1, 50, 38, 2.5f}, {1, -50, -38, 2.5f}, {1, 38, 38, 2.5f}, {1, 0, 0, 2.5f},
        {1, -120, -38, 2.5f}, {5, 10, 10, 4.25f}, {5, 170, 38, 4.25f},
    };
    for (const Case& c : cases) {
        Arms(c.armsY, c.armsY);
        const glm::vec2 v = Touch(c.degrees);
        EXPECT_NEAR(glm::length(v), c.strength, 1e-3f) << c.degrees;
        EXPECT_NEAR(glm::degrees(std::atan2(v.x, v.y)), c.sentAt, 1e-2f) << c.degrees;
    }
    // One hit for each row, so clamped touches are reported as well.
    EXPECT_EQ(hits, 7);
}

TEST_F(DevidozBehaviourTest, TossPlaysOnlyWithBothArmsUp) {
    channel->gameState = GameState::CountingDown;
    // The one-armed touch has to come first, because Toss is never left once it has been entered.
    // Both touches count as hits, which also shows that the countdown is an active state.
    Arms(5, 1);
    Touch(0);
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo().IsName("Toss"));
    Arms(5, 5);
    Touch(0);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Toss"));
    EXPECT_EQ(hits, 2);
}

TEST_F(DevidozBehaviourTest, OutsidePlayOrWithoutTheBallLabelNothingHappens) {
    for (GameState state : {GameState::Setup, GameState::Ending, GameState::Ended}) {
        channel->gameState = state;
        EXPECT_EQ(Touch(0), glm::vec2(0.0f));
    }
    // Play is active from here on, so the label alone decides: first a label without the Ball key,
    // then no label component at all.
    channel->gameState = GameState::Playing;
    ball->GetComponent<Fizzmoor::Common::ObjectLabel>()->labels = {Key::PlayerOne};
    EXPECT_EQ(Touch(0), glm::vec2(0.0f));
    engine::DestroyImmediate(ball->GetComponent<Fizzmoor::Common::ObjectLabel>());
    EXPECT_EQ(Touch(0), glm::vec2(0.0f));
    EXPECT_EQ(hits, 0);
}

}  // namespace
}  // namespace Fizzmoor::Volleyball
