/*
 * Takes an Attacker through Walking, Aiming, Attacking and ArrivedAtTarget in a small 3D scene and
 * checks its motion, line and animation step by step. Build loads the scene and runs one frame,
 * StepUntil then advances to the state a test is about, and the fixture's pointers give access to
 * the objects of the scene loaded last. A frame is one physics step of 0.02 s, so times in seconds
 * turn directly into step counts. Walk durations are random, which is why the fixture seeds the
 * generator and tests read the drawn value instead of assuming one.
 */
#include "minigames/vadozedo/Attacker.h"

#include "engine/anim/Animator.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics3d/BoxCollider.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/physics3d/SphereCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/testing/TestEngine.h"
#include "minigames/vadozedo/ReflectingBoundary.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Fizzmoor::VadoZedo {
namespace {

// One physics step a frame.
constexpr double kStep = 0.02;
// The wall cases depend on this: a sphere of radius 0.1 meets a face at x = -0.15 when its centre
// is at x = -0.05.
constexpr float kRadius = 0.1f;

// Walking -> (InitiateAttack) Flying -> (ArrivedAtTarget) Arrived.
std::shared_ptr<engine::AnimatorController> AttackAnimations() {
    // No transition leads back, so the current state shows how far the attack got. A trigger that
    // was never set leaves the animator in the state before it.
    return engine::AnimatorController::Create(
        "Attacker",
        {{Attacker::kInitiateAttackTrigger, engine::AnimatorControllerParameterType::Trigger},
         {Attacker::kArrivedAtTargetTrigger, engine::AnimatorControllerParameterType::Trigger}},
        {}, {{"Walking", "", 1.0f, ""}, {"Flying", "", 1.0f, ""}, {"Arrived", "", 1.0f, ""}},
        {{"Walking", "Flying", {{engine::AnimatorCondition::Mode::If, Attacker::kInitiateAttackTrigger, 0.0f}}},
         {"Flying", "Arrived", {{engine::AnimatorCondition::Mode::If, Attacker::kArrivedAtTargetTrigger, 0.0f}}}},
        "Walking");
}

// A ball of junk at the origin without gravity, its trajectory line, and a target node at (3, 2).
class AttackerTest : public ::testing::Test {
protected:
    // Physics settings and the random generator are global, so whatever ran before could change
    // the results. The fixed seed makes the drawn walk durations repeat from run to run.
    AttackerTest() {
        engine::Physics3D::ResetSettings();
        engine::Random::InitState(5);
    }
    ~AttackerTest() override { engine::Physics3D::ResetSettings(); }

    // The target object is created even when `withTarget` is false, so that a test can assign it
    // later. `more` runs last, while the scene is still being built, so it can add obstacles and
    // override settings made above it, such as gravity.
    void Build(bool withTarget = true, const std::function<void(engine::Scene&)>& more = {}) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Junk");
            body = &object.AddComponent<engine::Rigidbody>();
            body->SetUseGravity(false);
            body->SetFreezeRotation(true);
            object.AddComponent<engine::SphereCollider>().SetRadius(kRadius);
            animator = &object.AddComponent<engine::Animator>();
            animator->SetController(AttackAnimations());
            line = &scene.CreateGameObject("Trajectory", &object).AddComponent<engine::LineRenderer>();
            attacker = &object.AddComponent<Attacker>();
            attacker->animator = animator;
            attacker->trajectoryLine = line;
            target = &scene.CreateGameObject("Nose");
            target->transform().SetPosition({3.0f, 2.0f, 0.0f});
            if (withTarget) attacker->targetNode = target;
            if (more) more(scene);
        });
        // Tests therefore start with one step already taken and have to count it in their times.
        engine.RunFrames(1, kStep);
    }

    // Steps until the attacker is in `state`; false when it is not within `maxSteps`.
    bool StepUntil(Attacker::State state, int maxSteps = 500) {
        // The default 500 steps are 10 s, well over the longest walk of 1.75 s plus 0.6 s of
        // aiming.
        return engine.RunUntil([&] { return attacker->state() == state; }, maxSteps, kStep);
    }

    // Needs Build first: `body` is null in a test that loads its own scene without one.
    glm::vec3 Position() const { return body->position(); }
    bool InAnimatorState(const char* name) const { return animator->GetCurrentAnimatorStateInfo().IsName(name); }

    engine::testing::TestEngine engine;
    // These point into the loaded scene and own nothing. Build sets them anew, so in a loop over
    // cases they refer to the current case's objects.
    engine::Rigidbody* body = nullptr;
    engine::Animator* animator = nullptr;
    engine::LineRenderer* line = nullptr;
    Attacker* attacker = nullptr;
    engine::GameObject* target = nullptr;
};

// For a drawn walk of 1.5 s the junk goes left at 0.3 for 0.75 s, to about x = -0.225, and needs
// the other 0.75 s to return to x = 0.
TEST_F(AttackerTest, WalksLeftThenBackAtItsSpeedForTheDrawnTime) {
    Build();
    const float walk = attacker->currentWalkDuration();
    EXPECT_GE(walk, 1.25f);
    EXPECT_LE(walk, 1.75f);
    float walked = static_cast<float>(kStep);
    float leftmost = 0.0f;
    // The 3 s limit ends the loop if the walk never does; the state check after it then fails.
    while (attacker->state() == Attacker::State::Walking && walked < 3.0f) {
        if (walked < 0.5f * walk) {
            EXPECT_NEAR(body->velocity().x, -0.3f, 1e-4f) << "at " << walked << " s of a " << walk << " s walk";
        } else if (Position().x < -0.3f * kStep) {
            // One step covers 0.3 * 0.02 = 0.006. Nearer to the start than that the speed is not
            // checked, as the last step home may be shorter.
            EXPECT_NEAR(body->velocity().x, 0.3f, 1e-4f) << "at " << walked << " s of a " << walk << " s walk";
        }
        EXPECT_NEAR(Position().y, 0.0f, 1e-4f) << "it walks along x only";
        leftmost = std::min(leftmost, Position().x);
        engine.RunFrames(1, kStep);
        walked += static_cast<float>(kStep);
    }
    EXPECT_EQ(attacker->state(), Attacker::State::Aiming);
    // States change only on whole steps, so the measured time may miss the drawn one by a step.
    EXPECT_NEAR(walked, walk, kStep + 1e-4f) << "the walk lasts its drawn time";
    EXPECT_NEAR(leftmost, -0.3f * 0.5f * walk, 0.3f * kStep + 1e-3f) << "half the walk to the left";
    EXPECT_NEAR(Position().x, 0.0f, 1e-4f) << "and the other half back to its start";
    EXPECT_TRUE(InAnimatorState("Walking")) << "no attack before the aim";
}

TEST_F(AttackerTest, WalkTimesSpreadOverTheRangeAndAWalkWithoutTargetRepeatsWithOneError) {
    Build(/*withTarget=*/false);
    std::vector<float> walks{attacker->currentWalkDuration()};
    float farthestBetweenWalks = 0.0f;
    // 4000 steps are 80 s, enough for at least 45 walks of at most 1.75 s, so more than 30 are
    // expected below.
    for (int step = 0; step < 40 * 100; ++step) {
        engine.RunFrames(1, kStep);
        ASSERT_EQ(attacker->state(), Attacker::State::Walking);
        // A changed duration is the sign that a new walk began, and at that moment the junk should
        // be back at its start.
        if (attacker->currentWalkDuration() != walks.back()) {
            walks.push_back(attacker->currentWalkDuration());
            farthestBetweenWalks = std::max(farthestBetweenWalks, std::abs(Position().x));
        }
    }
    ASSERT_GT(walks.size(), 30u);
    EXPECT_GE(*std::min_element(walks.begin(), walks.end()), 1.25f);
    EXPECT_LE(*std::max_element(walks.begin(), walks.end()), 1.75f);
    EXPECT_LT(*std::min_element(walks.begin(), walks.end()), 1.35f) << "short walks are drawn";
    EXPECT_GT(*std::max_element(walks.begin(), walks.end()), 1.65f) << "long walks are drawn";
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "Attacker: Junk has no target node"), 1) << "said once";
    EXPECT_LT(farthestBetweenWalks, 1e-3f) << "walk after walk it paces on its spot";

    attacker->targetNode = target;
    EXPECT_TRUE(StepUntil(Attacker::State::Aiming, static_cast<int>(1.8 / kStep))) << "a target: the next walk's end aims";
}

TEST_F(AttackerTest, AimsStandingStillWithAFlashingLineToTheTarget) {
    Build();
    ASSERT_TRUE(StepUntil(Attacker::State::Aiming));
    const glm::vec3 standing = Position();
    std::string flashes;  // one letter a step: '#' line shown, '.' hidden
    // The limit of 100 steps keeps a stuck aim from looping forever. The line is read before each
    // step, so the first letter shows it as aiming begins.
    while (attacker->state() == Attacker::State::Aiming && flashes.size() < 100) {
        flashes += line->enabled() ? '#' : '.';
        ASSERT_EQ(line->positionCount(), 2);
        EXPECT_NEAR(glm::length(line->positions[0] - Position()), 0.0f, 1e-3f) << "from the junk";
        EXPECT_EQ(line->positions[1], target->transform().position()) << "to the target";
        EXPECT_NEAR(glm::length(Position() - standing), 0.0f, 1e-3f) << "it stands still";
        engine.RunFrames(1, kStep);
    }
    // Five letters of 0.02 s make 0.1 s, and three on-off pairs make 30 letters, or 0.6 s.
    EXPECT_EQ(flashes, "#####.....#####.....#####.....") << "0.1 s on, 0.1 s off, for 0.6 s";
    EXPECT_FALSE(line->enabled()) << "the line goes when the flight starts";
    EXPECT_EQ(attacker->state(), Attacker::State::Attacking);
}

TEST_F(AttackerTest, FliesStraightAtTheTargetAndStopsThere) {
    Build();
    ASSERT_TRUE(StepUntil(Attacker::State::Attacking));
    engine.RunFrames(1, kStep);
    EXPECT_TRUE(InAnimatorState("Flying"));
    const glm::vec3 start = Position();
    const glm::vec3 heading = glm::normalize(target->transform().position() - start);
    EXPECT_NEAR(glm::length(body->velocity()), 8.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(body->velocity()), heading), 1.0f, 1e-4f) << "at the target";
    // The way from near the origin to (3, 2) is about 3.6, which takes 0.45 s or some 23 steps at
    // speed 8.
    ASSERT_TRUE(StepUntil(Attacker::State::ArrivedAtTarget, 50));
    engine.RunFrames(3, kStep);
    EXPECT_TRUE(InAnimatorState("Arrived"));
    // At speed 8 a step covers 0.16, so on a straight path past the target some step ends within
    // 0.08 of it, inside the 0.1 allowed here.
    EXPECT_LE(glm::length(Position() - target->transform().position()), 0.1f + 1e-4f);
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f)) << "it stops at the target";
    EXPECT_FALSE(line->enabled());
}

TEST_F(AttackerTest, FollowsAMovingTargetAndFliesToWhereAGoneOneWasLastSeen) {
    struct Case {
        const char* name;
        // Done to the target one step into the flight.
        std::function<void(engine::GameObject&)> during;
        // Kept as a value because the target object no longer exists in the destroyed case.
        glm::vec3 arrival;
    };
    const std::vector<Case> cases = {
        {"moved", [](engine::GameObject& node) { node.transform().SetPosition({-4.0f, -1.0f, 0.5f}); }, {-4.0f, -1.0f, 0.5f}},
        {"destroyed", [](engine::GameObject& node) { engine::Destroy(&node); }, {3.0f, 2.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        ASSERT_TRUE(StepUntil(Attacker::State::Attacking));
        engine.RunFrames(1, kStep);
        c.during(*target);
        ASSERT_TRUE(StepUntil(Attacker::State::ArrivedAtTarget, 100));
        engine.RunFrames(2, kStep);
        EXPECT_LE(glm::length(Position() - c.arrival), 0.1f + 1e-4f);
        EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
    }
}

TEST_F(AttackerTest, SomethingSolidInFrontTurnsItRoundAFloorDoesNot) {
    struct Case {
        const char* name;
        glm::vec3 wallCentre;
        glm::vec3 wallSize;
        bool reflecting;
        bool gravity;
        float velocityAfterAThirdOfASecond;
    };
    // The junk (radius 0.1) walks left from x = 0; a wall face at x = -0.15 is met after 1/6 s.
    const std::vector<Case> cases = {
        {"a wall", {-0.2f, 0.0f, 0.0f}, {0.1f, 4.0f, 4.0f}, false, false, 0.3f},
        {"a reflecting boundary", {-0.2f, 0.0f, 0.0f}, {0.1f, 4.0f, 4.0f}, true, false, 0.3f},
        {"a floor under it", {0.0f, -0.2f, 0.0f}, {8.0f, 0.2f, 4.0f}, false, true, -0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The floor's top is at -0.2 + 0.1 = -0.1, level with the bottom of the sphere, so with
        // gravity the junk touches it from the start and must not take it for a wall.
        Build(true, [&](engine::Scene& scene) {
            engine::GameObject& wall = scene.CreateGameObject("Obstacle");
            wall.transform().SetPosition(c.wallCentre);
            wall.AddComponent<engine::BoxCollider>().SetSize(c.wallSize);
            if (c.reflecting) wall.AddComponent<ReflectingBoundary>();
            body->SetUseGravity(c.gravity);
        });
        // With Build's step this makes 17 steps, or 0.34 s. The timed turn comes after 0.625 s at
        // the earliest, so an earlier one is due to the obstacle.
        engine.RunFrames(16, kStep);
        EXPECT_NEAR(body->velocity().x, c.velocityAfterAThirdOfASecond, 1e-3f);
        if (c.velocityAfterAThirdOfASecond > 0.0f) {
            EXPECT_GT(Position().x, -0.06f) << "it went back from the wall";
        } else {
            EXPECT_LT(Position().x, -0.08f) << "it walked on over the floor";
        }
    }
}

TEST_F(AttackerTest, WithoutABodyItSaysSoAndStaysPut) {
    engine.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("Bodiless");
        attacker = &object.AddComponent<Attacker>();
        // With a target set, a missing one cannot be the reason for staying in Walking.
        attacker->targetNode = &scene.CreateGameObject("Nose");
    });
    // 4 s is longer than two full walks, and the error must still be logged only once.
    engine.RunFrames(200, kStep);
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "Attacker: Bodiless has no 3D body"), 1);
    EXPECT_EQ(attacker->state(), Attacker::State::Walking);
    EXPECT_EQ(attacker->transform().position(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace Fizzmoor::VadoZedo
