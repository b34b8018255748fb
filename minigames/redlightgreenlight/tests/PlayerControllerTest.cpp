/*
 * Checks how a runner steps, gets caught, is hit by a rocket and wins, in a small scene with one
 * light and one mouse. Build loads that scene afresh, and the tests then set lightState by hand
 * instead of waiting for the light's random phases. Step feeds the runner one movement event, and
 * Run advances the clock in fixed frames so that timed effects can be checked just before and just
 * after they are due. Catches are collected with their time and position through the runner's
 * didGetCaught event.
 */
#include "minigames/redlightgreenlight/PlayerController.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/eventbus/RBEvent.h"
#include "minigames/redlightgreenlight/TrafficLight.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::RedLightGreenLight {
namespace {

using Light = TrafficLight::LightState;

constexpr double kPlayerControllerFrame = 1.0 / 100.0;

// Without clips the controller keeps its parameters and states but has no clip lengths to offer,
// which lets a test cover the runner's zero-delay case.
std::shared_ptr<engine::AnimatorController> RunnerAnimations(bool withClips) {
    std::vector<engine::AnimationClipInfo> clips;
    if (withClips) {
        clips.push_back({"IsMoving", 0.4f});
        clips.push_back({"IsGettingHit", 0.3f});
    }
    return engine::AnimatorController::Create(
        "Runner",
        {{"IsMoving", engine::AnimatorControllerParameterType::Bool},
         {"IsGettingHit", engine::AnimatorControllerParameterType::Bool},
         {"IsStunned", engine::AnimatorControllerParameterType::Bool},
         {"Victory", engine::AnimatorControllerParameterType::Trigger}},
        clips, {{"Run", "", 1.0f, ""}, {"Won", "", 1.0f, ""}},
        {{"", "Won", {{engine::AnimatorCondition::Mode::If, "Victory", 0.0f}}}}, "Run");
}

class PlayerControllerTest : public ::testing::Test {
protected:
    void Build(glm::vec3 start, bool withClips = true, float turn = 0.0f) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& lightObject = scene.CreateGameObject("Light");
            light = &lightObject.AddComponent<TrafficLight>();
            light->gameStateChannel = channel;
            engine::GameObject& object = scene.CreateGameObject("Mouse");
            object.transform().SetPosition(start);
            object.transform().SetEulerAngles({0.0f, 0.0f, turn});
            animator = &object.AddComponent<engine::Animator>();
            animator->SetController(RunnerAnimations(withClips));
            runner = &object.AddComponent<PlayerController>();
            runner->trafficLight = light;
            runner->animator = animator;
            runner->didGetCaught.Add([this](glm::vec3 at) { caught.push_back({engine::Time::time(), at}); });
        });
        // One frame lets the components start before a test touches them; the light's own
        // OnStarted also sets lightState, so a test must choose its colour after this.
        engine.RunFrames(1, kPlayerControllerFrame);
        light->lightState = Light::Green;
    }

    void Step() { runner->MovePlayer(std::make_shared<Fizzmoor::Common::RBEvent>()); }
    // Adding 0.5 rounds to the nearest frame, so a quotient that lands just below a whole number
    // does not lose one; 0.78 s gives 78 frames.
    void Run(double seconds) { engine.RunFrames(static_cast<int>(seconds / kPlayerControllerFrame + 0.5), kPlayerControllerFrame); }
    float Y() const { return runner->transform().position().y; }

    struct Caught {
        double time;
        glm::vec3 at;
    };

    engine::testing::TestEngine engine;
    std::shared_ptr<Fizzmoor::Common::GameStateChannel> channel = std::make_shared<Fizzmoor::Common::GameStateChannel>();
    TrafficLight* light = nullptr;
    engine::Animator* animator = nullptr;
    PlayerController* runner = nullptr;
    std::vector<Caught> caught;
};

TEST_F(PlayerControllerTest, StepsOnGreenAndYellowAlongItsOwnUpAndStopsRunningWhenIdle) {
    Build({-4.0f, 1.0f, 0.0f}, true, 90.0f);
    Step();
    EXPECT_TRUE(runner->isMoving);
    EXPECT_TRUE(animator->GetBool("IsMoving"));
    light->lightState = Light::Yellow;
    // Each step covers 0.15 units, so the two steps on green and yellow take x from -4.0 to -4.3
    // and leave y alone.
    Step();
    // Turned a quarter left, its up axis points to -x.
    EXPECT_NEAR(runner->transform().position().x, -4.3f, 1e-4f);
    EXPECT_NEAR(Y(), 1.0f, 1e-4f);
    // The run state must outlast 0.15 s without a step and be gone by 0.25 s.
    Run(0.15);
    EXPECT_TRUE(runner->isMoving);
    Run(0.1);
    EXPECT_FALSE(runner->isMoving);
    EXPECT_FALSE(animator->GetBool("IsMoving"));
    EXPECT_TRUE(caught.empty());
}

TEST_F(PlayerControllerTest, MovingOnRedIsCaughtAtOnceStandingStillAfterTheRunClip) {
    struct Case {
        bool running;
        bool withClips;
        double delay;
    };
    // A running mouse is reported without delay, a standing one after the 0.4 s "IsMoving" clip,
    // and a standing one without clips after 0 s.
    for (const Case& c : {Case{true, true, 0.0}, Case{false, true, 0.4}, Case{false, false, 0.0}}) {
        // The list belongs to the fixture and outlives each Build, so the previous case's catch
        // has to go.
        caught.clear();
        Build({2.0f, 1.0f, 0.0f}, c.withClips);
        if (c.running) Step();
        // Taken after the optional step: 1.15 for the running case, 1.0 for the others. The step
        // on red must not add to it.
        const float y = Y();
        light->lightState = Light::Red;
        const double at = engine::Time::time();
        Step();
        // The flag is set within the step itself, while the event may follow later.
        EXPECT_TRUE(runner->gotCaught);
        EXPECT_NEAR(Y(), y, 1e-5f);
        engine.RunFrames(1, kPlayerControllerFrame);
        Run(c.delay);
        ASSERT_EQ(caught.size(), 1u) << c.running << c.withClips;
        // The tolerance leaves room for one 0.01 s frame of lateness.
        EXPECT_NEAR(caught[0].time - at, c.delay, 0.015);
        // The reported point lies one unit above the mouse, so the running case gives y = 2.15.
        EXPECT_EQ(caught[0].at, glm::vec3(2.0f, y + 1.0f, 0.0f));
        // Caught: further steps change nothing, even on green.
        light->lightState = Light::Green;
        Step();
        Run(0.5);
        EXPECT_EQ(caught.size(), 1u);
        EXPECT_NEAR(Y(), y, 1e-5f);
        // Half a second without movement would end an ordinary run, but a caught mouse keeps
        // isMoving set.
        EXPECT_TRUE(runner->isMoving);
    }
    EXPECT_TRUE(engine.log().Contains("Animation duration = 0.4"));
    EXPECT_TRUE(engine.log().Contains("Animation duration = 0"));
}

TEST_F(PlayerControllerTest, RocketHitSlidesBackNeverBelowTheStartThenStunsAndFrees) {
    struct Case {
        int steps;
        float expectedY;
    };
    // 20 steps: 3 units up, back by 2; 5 steps: 0.75 up, back only to the start.
    for (const Case& c : {Case{20, 2.0f}, Case{5, 1.0f}}) {
        Build({0.0f, 1.0f, 0.0f});
        for (int i = 0; i < c.steps; ++i) Step();
        light->lightState = Light::Red;
        // This step on red catches the mouse without moving it, so the slide starts from the
        // height reached on green.
        Step();
        runner->HitByRocket();
        EXPECT_TRUE(animator->GetBool("IsGettingHit"));
        // The slide takes the hit clip (0.3 s) plus 0.5 s.
        Run(0.78);
        EXPECT_GT(Y(), c.expectedY + 1e-4f);
        EXPECT_TRUE(animator->GetBool("IsGettingHit"));
        Run(0.04);
        EXPECT_NEAR(Y(), c.expectedY, 1e-4f);
        EXPECT_FALSE(animator->GetBool("IsGettingHit"));
        EXPECT_TRUE(animator->GetBool("IsStunned"));
        // The stun lasts about 2.5 s after the 0.8 s slide. The checks fall 3.27 s and 3.32 s
        // after the hit, on either side of its end at 3.3 s.
        Run(2.45);
        EXPECT_TRUE(runner->gotCaught);
        Run(0.05);
        EXPECT_FALSE(animator->GetBool("IsStunned"));
        EXPECT_FALSE(runner->gotCaught);
        light->lightState = Light::Green;
        Step();
        // Moving again proves the mouse is free: one step leads to 2.15 in the first case and 1.15
        // in the second.
        EXPECT_NEAR(Y(), c.expectedY + 0.15f, 1e-4f);
    }
}

TEST_F(PlayerControllerTest, AtTheGoalItCelebratesAndTakesNoMoreSteps) {
    Build({0.0f, 1.0f, 0.0f});
    runner->GetTheCheese();
    // The animator needs a frame to act on the Victory trigger and enter "Won".
    engine.RunFrames(1, kPlayerControllerFrame);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Won"));
    Step();
    light->lightState = Light::Red;
    Step();
    // Longer than the 0.4 s clip, so a delayed catch from the step on red would have shown up by
    // now.
    Run(0.5);
    EXPECT_NEAR(Y(), 1.0f, 1e-5f);
    EXPECT_TRUE(caught.empty());
    EXPECT_FALSE(runner->gotCaught);
}

}  // namespace
}  // namespace Fizzmoor::RedLightGreenLight
