/*
 * Runs a single striker in a small physics scene with a stepped clock. Build creates the striker,
 * its turning part, an animator and, if asked, a puck, and wires the events to counters. The tests
 * then place or launch the puck and read back angle, scale, labels and counts.
 */
#include "minigames/airhockey/HockeyPlayerBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Fizzmoor::AirHockey {
namespace {

using Key = Fizzmoor::Common::ObjectLabel::Key;

// At 100 frames a second, the half-second flip delay spans 50 frames.
constexpr double kHockeyPlayerBehaviourFrame = 1.0 / 100.0;

// Maps angles above 180 to negative ones, so 270 reads as -90 and can be compared with the
// expected signed angles.
float ZAngle(const engine::GameObject& object) {
    const float z = object.transform().eulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

// A striker at the origin with its turning part, and optionally a puck.
class HockeyPlayerBehaviourTest : public ::testing::Test {
protected:
    // The physics settings are static, so they are reset before and after each test to keep one
    // test from affecting another.
    HockeyPlayerBehaviourTest() { engine::Physics2D::ResetSettings(); }
    ~HockeyPlayerBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    // Can be called more than once in a test: the object pointers are replaced, but the slap and
    // contact counters keep running.
    void Build(std::optional<glm::vec3> puckAt, Key player = Key::PlayerOne) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Striker");
            object.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            object.AddComponent<engine::CircleCollider2D>().SetRadius(0.5f);
            container = &scene.CreateGameObject("Turn", &object);
            animator = &object.AddComponent<engine::Animator>();
            animator->SetController(engine::AnimatorController::Create(
                "Striker", {{"attack", engine::AnimatorControllerParameterType::Trigger}}, {},
                {{"Idle", "", 1.0f, ""}, {"Slap", "", 1.0f, ""}},
                {{"", "Slap", {{engine::AnimatorCondition::Mode::If, "attack", 0.0f}}}}, "Idle"));
            striker = &object.AddComponent<HockeyPlayerBehaviour>();
            striker->playerLabel = player;
            striker->rotationContainer = container;
            striker->animator = animator;
            striker->onSlapAtPuck.Add([this] { ++slaps; });
            striker->onContactedPuck.Add([this] { ++contacts; });
            if (puckAt) {
                engine::GameObject& p = scene.CreateGameObject("Puck");
                p.SetTag("Ball");
                p.transform().SetPosition(*puckAt);
                auto& body = p.AddComponent<engine::Rigidbody2D>();
                // Without gravity the puck moves only by the velocity a test gives it.
                body.SetGravityScale(0.0f);
                p.AddComponent<engine::CircleCollider2D>().SetRadius(0.3f);
                puck = &p;
            }
        });
    }

    engine::testing::TestEngine engine;
    engine::GameObject* container = nullptr;
    engine::Animator* animator = nullptr;
    HockeyPlayerBehaviour* striker = nullptr;
    engine::GameObject* puck = nullptr;
    int slaps = 0, contacts = 0;
};

TEST_F(HockeyPlayerBehaviourTest, WithoutAPuckTheStrikerStaysPut) {
    Build(std::nullopt);
    engine.RunFrames(10, kHockeyPlayerBehaviourFrame);
    // With no tagged object to find, the frame update returns before touching the container, so
    // angle and scale keep their starting values.
    EXPECT_FLOAT_EQ(ZAngle(*container), 0.0f);
    EXPECT_FLOAT_EQ(container->transform().localScale().y, 1.0f);
}

TEST_F(HockeyPlayerBehaviourTest, TurnsAtMostRotateSpeedPerFrameAndFlipsToThePucksSide) {
    struct Case {
        glm::vec3 puck;
        float settled;
        int framesToSettle;
        float scaleY;
    };
    // Settled angles follow from atan2 of the offset. For (-5, 0.01) that is about 179.885,
    // reached by a clamped step of 90 and a second one of 89.885, hence two turns.
    const Case cases[] = {
        {{0, 5, 0}, 90.0f, 1, 1.0f},  // straight above: dx = 0 stays unflipped
        {{0, -5, 0}, -90.0f, 1, 1.0f},
        {{-5, 0.01f, 0}, 179.885f, 2, -1.0f},  // almost behind: two turns of 90
        {{5, 5, 0}, 45.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        Build(c.puck);
        // A kinematic puck stays where it was put, so the target angle is constant during the
        // case.
        puck->GetComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
        float previous = 0.0f;
        int turns = 0;
        for (int frame = 0; frame < 6; ++frame) {
            engine.RunFrames(1, kHockeyPlayerBehaviourFrame);
            const float angle = ZAngle(*container);
            EXPECT_LE(std::abs(angle - previous), 90.0f + 1e-3f);
            // The small threshold keeps rounding noise from being counted as a turn.
            if (std::abs(angle - previous) > 1e-3f) ++turns;
            previous = angle;
        }
        EXPECT_NEAR(previous, c.settled, 0.01f) << c.puck.x << "," << c.puck.y;
        EXPECT_EQ(turns, c.framesToSettle);
        // A new striker's last flip time is 0, so its first flip may have to wait for the clock to
        // reach 0.5 s. Six frames and these fifty make 0.56 s.
        engine.RunFrames(50, kHockeyPlayerBehaviourFrame);
        EXPECT_FLOAT_EQ(container->transform().localScale().y, c.scaleY);
    }
}

TEST_F(HockeyPlayerBehaviourTest, FlipsAtMostOnceEveryHalfSecond) {
    Build(glm::vec3(-3, 0, 0));
    puck->GetComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
    ASSERT_TRUE(engine.RunUntil([&] { return container->transform().localScale().y < 0.0f; }, 100, kHockeyPlayerBehaviourFrame));
    // The puck changes sides right after the first flip, so the second flip is held back by the
    // delay alone. The tolerance of 0.015 s allows one and a half frames.
    const double flipped = engine::Time::time();
    puck->transform().SetPosition({3, 0, 0});
    ASSERT_TRUE(engine.RunUntil([&] { return container->transform().localScale().y > 0.0f; }, 100, kHockeyPlayerBehaviourFrame));
    EXPECT_NEAR(engine::Time::time() - flipped, 0.5, 0.015);
}

TEST_F(HockeyPlayerBehaviourTest, TouchingThePuckSlapsAndLeavesOnlyTheToucherOnIt) {
    Build(glm::vec3(0, 3, 0), Key::PlayerTwo);
    puck->AddComponent<Fizzmoor::Common::ObjectLabel>().labels = {Key::Ball, Key::PlayerOne};
    // The circles meet when their centres are 0.5 + 0.3 = 0.8 apart. From a height of 3 that is
    // 2.2 units at speed 8, about 0.275 s or 28 frames, well within the limit of 100.
    puck->GetComponent<engine::Rigidbody2D>()->SetVelocity({0.0f, -8.0f});
    ASSERT_TRUE(engine.RunUntil([&] { return contacts > 0; }, 100, kHockeyPlayerBehaviourFrame));
    EXPECT_EQ(slaps, 1);
    EXPECT_EQ(contacts, 1);
    // The ball label survives, the other player's label is gone and the toucher's is appended, so
    // the order matters in this comparison.
    EXPECT_EQ(puck->GetComponent<Fizzmoor::Common::ObjectLabel>()->labels, (std::vector<Key>{Key::Ball, Key::PlayerTwo}));
    // The contact only sets the trigger; a further frame lets the animator change state.
    engine.RunFrames(1, kHockeyPlayerBehaviourFrame);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Slap"));
}

TEST_F(HockeyPlayerBehaviourTest, AnUnlabelledPuckGetsALabelAndOtherObjectsAreNotSlapped) {
    Build(glm::vec3(0, 3, 0));
    puck->GetComponent<engine::Rigidbody2D>()->SetVelocity({0.0f, -8.0f});
    ASSERT_TRUE(engine.RunUntil([&] { return contacts > 0; }, 100, kHockeyPlayerBehaviourFrame));
    ASSERT_NE(puck->GetComponent<Fizzmoor::Common::ObjectLabel>(), nullptr);
    EXPECT_EQ(puck->GetComponent<Fizzmoor::Common::ObjectLabel>()->labels, (std::vector<Key>{Key::PlayerOne}));

    Build(glm::vec3(0, 3, 0));
    puck->SetTag("Untagged");
    puck->GetComponent<engine::Rigidbody2D>()->SetVelocity({0.0f, -8.0f});
    // Sixty frames are 0.6 s, enough for the puck to reach the striker. Both counters must still
    // show the 1 from the first half of the test.
    engine.RunFrames(60, kHockeyPlayerBehaviourFrame);
    EXPECT_EQ(slaps, 1);
    EXPECT_EQ(contacts, 1);
}

}  // namespace
}  // namespace Fizzmoor::AirHockey
